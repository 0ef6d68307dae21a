// The learned palette: a small self-organising network of 256 colours (three reserved: black,
// white and the first sampled colour) trained on a sample of the frame, then indexed by green for
// a fast nearest-colour lookup.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Files/Graphics/GifPalette.h"

namespace {

constexpr int kNetSize = 256;
// Entries below this number take no part in the contest and are not moved by training, so their
// colours stay exact.
constexpr int kSpecials = 3;
constexpr int kBackgroundSlot = 2;
constexpr int kLastIndex = 255;
constexpr int kRadiusBiasShift = 6;
// The radius carries six fractional bits so that it can shrink by small integer steps: 32 becomes
// 2048, one decay takes 2048 / 30 = 68, and 1980 >> 6 gives a radius of 30.
constexpr int kInitialBiasedRadius = 32 << kRadiusBiasShift;
constexpr int kRadiusDecrease = 30;
constexpr double kInitialAlpha = 1024.0;
constexpr double kGamma = 1024.0;
constexpr double kBeta = 1.0 / 1024.0;
// Comes to exactly 1, so a win costs an entry one unit of bias, on the same scale as a colour
// distance.
constexpr double kBetaGamma = kBeta * kGamma;
constexpr int kSampleFactor = 30;

// Trains the network and then answers lookups. The calls must run in the order Learn, Fix,
// BuildGreenIndex, and only then Map and Lookup, as each step reads what the one before it wrote.
// The pixels are borrowed, so they must outlive Learn.
class Quantizer {
public:
    Quantizer(const uint32_t* pixels, int count) : m_pixels(pixels), m_count(count) {
        m_net[0][0] = m_net[0][1] = m_net[0][2] = 0.0;
        m_net[1][0] = m_net[1][1] = m_net[1][2] = 255.0;
        for (int i = kSpecials; i < kNetSize; ++i) {
            // The trainable entries start as a grey ramp, from 0 at entry 3 to about 254 at entry
            // 255. Entry 2 stays black until Learn fills it.
            const double v = (i - kSpecials) * 255.0 / (kNetSize - kSpecials);
            m_net[i][0] = m_net[i][1] = m_net[i][2] = v;
        }
        for (int i = 0; i < kNetSize; ++i) {
            m_freq[i] = 1.0 / kNetSize;
            m_bias[i] = 0.0;
        }
    }

    // Walks a thirtieth of the pixels, pulling the winning entry and its neighbours towards each
    // sampled colour, while the pull and the reach shrink about a hundred times over a large
    // frame.
    void Learn() {
        const int samples = m_count / kSampleFactor;
        // A frame under 3,000 pixels gives a delta of 0: decay after every sample then.
        const int delta = std::max(1, samples / 100);
        double alpha = kInitialAlpha;
        int biasedRadius = kInitialBiasedRadius;
        int radius = RadiusOf(biasedRadius);
        // Works out as 30 + 29 / 3 = 39, so each decay takes one thirty-ninth off alpha.
        const int alphaDecrease = kRadiusDecrease + (kSampleFactor - 1) / 3;
        // The stride is a prime that does not divide the pixel count where one of the first three
        // fits, so the walk cannot land on a pixel twice before it has seen them all. For 640 ×
        // 480 = 307200 pixels, 499 leaves a remainder of 315 and is used.
        int step = 503;
        if (m_count % 499 != 0)
            step = 499;
        else if (m_count % 491 != 0)
            step = 491;
        else if (m_count % 487 != 0)
            step = 487;
        int64_t position = 0;
        for (int i = 0; i < samples; ++i) {
            const uint32_t p = m_pixels[position];
            // Red sits in the lowest byte, so the components run blue, green, red, and the network
            // and the map keep that order.
            const double colour[3] = {double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF)};
            // The copy happens before the test below, so the first sample always matches its own
            // slot and trains nothing.
            if (i == 0) std::copy(colour, colour + 3, m_net[kBackgroundSlot]);
            if (!IsSpecial(colour)) {
                const int j = Contest(colour);
                // Scales the rate to run down from 1, at which the winner jumps right onto the
                // colour.
                const double a = alpha / kInitialAlpha;
                Move(j, a, colour);
                if (radius > 0) MoveNeighbours(j, radius, a, colour);
            }
            position += step;
            while (position >= m_count) position -= m_count;
            if ((i + 1) % delta == 0) {
                biasedRadius -= biasedRadius / kRadiusDecrease;
                radius = RadiusOf(biasedRadius);
                alpha -= alpha / alphaDecrease;
            }
        }
    }

    void Fix() {
        for (int i = 0; i < kNetSize; ++i) {
            // Adding 0.5 before the cast rounds to the nearest whole number, so 253.99 becomes
            // 254.
            for (int c = 0; c < 3; ++c) m_map[i][c] = std::clamp(int(m_net[i][c] + 0.5), 0, 255);
            m_map[i][3] = i;
        }
    }

    // Sorts the map by green with a selection sort, then notes for each green where a lookup
    // should start. From here on the map's order is the palette's order, which no longer matches
    // m_net.
    void BuildGreenIndex() {
        for (int i = 0; i < kNetSize; ++i) {
            int smallest = i;
            for (int j = i + 1; j < kNetSize; ++j) {
                if (m_map[j][1] < m_map[smallest][1]) smallest = j;
            }
            if (smallest != i) std::swap(m_map[i], m_map[smallest]);
        }
        int previous = 0, start = 0;
        for (int i = 0; i < kNetSize; ++i) {
            const int g = m_map[i][1];
            if (g != previous) {
                // A green that occurs points to the middle of its run, and a missing one to the
                // first entry with a larger green. With greens 0, 0, 0, 5, green 0 gets (0 + 3) >>
                // 1 = 1 and greens 1 to 4 get 3.
                m_greenIndex[previous] = (start + i) >> 1;
                for (int k = previous + 1; k < g; ++k) m_greenIndex[k] = i;
                previous = g;
                start = i;
            }
        }
        m_greenIndex[previous] = (start + kLastIndex) >> 1;
        for (int k = previous + 1; k < kNetSize; ++k) m_greenIndex[k] = kLastIndex;
    }

    // Searches outwards from the green's starting place, i upwards and k downwards, for the
    // smallest sum of the three component differences.
    int Lookup(int blue, int green, int red) const {
        // The largest possible distance is 3 × 255 = 765, so 1000 lets the first entry in and the
        // result is never -1.
        int best = -1, bestDistance = 1000;
        int i = m_greenIndex[green], k = i - 1;
        while (i < kNetSize || k >= 0) {
            if (i < kNetSize) {
                const int* e = m_map[i];
                int dist = e[1] - green;
                // Greens only grow in this direction, so once the green difference alone reaches
                // the best distance, nothing further up can win.
                if (dist >= bestDistance) {
                    i = kNetSize;
                } else {
                    dist = std::abs(dist) + std::abs(e[0] - blue);
                    // Red is added only if green and blue already beat the best. The strict
                    // comparison keeps the first entry found on a tie.
                    if (dist < bestDistance && (dist += std::abs(e[2] - red)) < bestDistance) {
                        bestDistance = dist;
                        best = i;
                    }
                    ++i;
                }
            }
            if (k >= 0) {
                const int* e = m_map[k];
                int dist = green - e[1];
                if (dist >= bestDistance) {
                    k = -1;
                } else {
                    dist = std::abs(dist) + std::abs(e[0] - blue);
                    if (dist < bestDistance && (dist += std::abs(e[2] - red)) < bestDistance) {
                        bestDistance = dist;
                        best = k;
                    }
                    --k;
                }
            }
        }
        return best;
    }

    const int (&Map() const)[kNetSize][4] { return m_map; }

private:
    static int RadiusOf(int biasedRadius) {
        const int r = biasedRadius >> kRadiusBiasShift;
        // A radius of 1 would reach no neighbour, because the bounds in MoveNeighbours are
        // exclusive, so it counts as 0 and ends that work.
        return r <= 1 ? 0 : r;
    }

    bool IsSpecial(const double* c) const {
        for (int n = 0; n < kSpecials; ++n) {
            // Exact comparison of doubles works here because both sides hold whole byte values
            // that have not been through any arithmetic.
            if (m_net[n][0] == c[0] && m_net[n][1] == c[1] && m_net[n][2] == c[2]) return true;
        }
        return false;
    }

    // Finds two winners: the closest entry, which is charged for winning, and the closest after
    // bias, which is returned for training. Entries that seldom win gain bias with each sample, so
    // they get their turn instead of staying idle.
    int Contest(const double* c) {
        double bestDistance = FLT_MAX, bestBiased = FLT_MAX;
        int best = -1, bestBiasIndex = -1;
        for (int i = kSpecials; i < kNetSize; ++i) {
            const double dist =
                std::fabs(m_net[i][0] - c[0]) + std::fabs(m_net[i][1] - c[1]) + std::fabs(m_net[i][2] - c[2]);
            if (dist < bestDistance) {
                bestDistance = dist;
                best = i;
            }
            const double biased = dist - m_bias[i];
            if (biased < bestBiased) {
                bestBiased = biased;
                bestBiasIndex = i;
            }
            // Each trainable entry loses 1/1024 of its frequency and gains that much scaled bias
            // from what is left, about 0.0039 on the first sample. The closest entry then pays 1
            // back.
            m_freq[i] -= kBeta * m_freq[i];
            m_bias[i] += kBetaGamma * m_freq[i];
        }
        m_freq[best] += kBeta;
        m_bias[best] -= kBetaGamma;
        return bestBiasIndex;
    }

    void Move(int j, double a, const double* c) {
        // Covers the fraction a of the gap: 100 moving towards 200 with a = 0.25 becomes 125.
        for (int k = 0; k < 3; ++k) m_net[j][k] -= a * (m_net[j][k] - c[k]);
    }

    void MoveNeighbours(int j, int r, double a, const double* c) {
        // Both bounds are exclusive, so the reserved entries 0 to 2 are not touched and the last
        // index reached is 255.
        const int lo = std::max(j - r, kBackgroundSlot);
        const int hi = std::min(j + r, kNetSize);
        const double r2 = double(r) * r;
        for (int k = 0; j + 1 + k < hi || j - 1 - k > lo; ++k) {
            // The pull fades with the square of the distance: the nearest neighbours get the full
            // a, and with r = 32 and k = 16 it is (1024 - 256) / 1024 = 0.75 of it. The caller
            // must not pass r = 0, which would divide by zero.
            const double factor = a * (r2 - double(k) * k) / r2;
            if (j + 1 + k < hi) Move(j + 1 + k, factor, c);
            if (j - 1 - k > lo) Move(j - 1 - k, factor, c);
        }
    }

    const uint32_t* m_pixels;
    int m_count;
    double m_net[kNetSize][3] = {};
    int m_map[kNetSize][4] = {};
    int m_greenIndex[kNetSize] = {};
    double m_bias[kNetSize] = {};
    double m_freq[kNetSize] = {};
};

}  // namespace

uint8_t Gif_FixedIndex(uint8_t red, uint8_t green, uint8_t blue) {
    // Packs three bits of red, three of green and two of blue: (255, 128, 64) gives 7 × 32 + 4 × 4
    // + 1 = 241.
    return static_cast<uint8_t>((red >> 5) * 32 + (green >> 5) * 4 + (blue >> 6));
}

void Gif_LearnPalette(const uint32_t* pixels, int count, uint8_t palette[256][3], uint8_t* raster) {
    auto quantizer = std::make_unique<Quantizer>(pixels, count);
    quantizer->Learn();
    quantizer->Fix();
    quantizer->BuildGreenIndex();
    // Read after the sort, so palette positions agree with the indices Lookup returns. Columns 2
    // and 0 change places to turn blue, green, red into RGB.
    for (int i = 0; i < kNetSize; ++i) {
        palette[i][0] = uint8_t(quantizer->Map()[i][2]);
        palette[i][1] = uint8_t(quantizer->Map()[i][1]);
        palette[i][2] = uint8_t(quantizer->Map()[i][0]);
    }
    for (int i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        raster[i] = uint8_t(quantizer->Lookup((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
}
