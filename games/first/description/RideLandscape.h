#pragma once
// The train ride's landscape: silhouettes of a night seen from a train window (far mountains, hills,
// tree lines, near trees, telegraph poles, fences, stars and a moon), one picture a background
// layer, each layer one colour.
//
// The ride's room scales every landscape layer down (to 0.85 for the nearest, 0.03 for the
// farthest mountains), so a picture drawn at its sprite's size would need a texture of up to 33
// times the size it shows at. Instead each picture is a small bitmap (two texels to a room pixel as
// shown) whose page entry is stretched over the sprite's full size: the texture stays small, the
// layer tiles the view sideways in a few quads, and a layer covers only the rows it shows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ride_landscape {

enum class Kind { Mountains, Hills, Trees, TreeLine, Poles, Fence, Bushes, Stars, Moon, Shade };

struct Picture {
    int sprite;  // the sprite index the room's layer shows
    Kind kind;
    double roomScale;    // the scale the ride's room code gives the layer
    int screenPeriod;    // the width in room pixels, once scaled, after which the picture repeats
    int screenHeight;    // the band's height in room pixels, once scaled, down from the layer's y
    const char* colour;  // 0xAABBGGRR
    int seed;
    // What is drawn of each period, in room pixels: a layer is filled wherever its quads go, seen
    // or not, so a picture keeps only the part that shows: the columns from drawnLeft on
    // (drawnWidth 0: all) and the rows above drawnHeight (0: all), below which a nearer layer that
    // fades at the same moment always covers it.
    int drawnLeft = 0, drawnWidth = 0, drawnHeight = 0;
};

// Texels to a room pixel: the game's camera shows the room magnified, so the pictures are drawn at
// twice the room's resolution.
constexpr int kTexelsPerPixel = 2;

// Nearest first. The layers below the horizon reach the bottom of the view, so that a layer left
// alone when the nearer ones have faded still stands on its own ground.
inline const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> pictures = {
        {572, Kind::Bushes, 0.85, 128, 32, "0xFF0C140C", 1},                 // detailOverlay2: bushes by the track
        {573, Kind::Fence, 0.80, 40, 28, "0xFF142026", 2},                   // detailOverlay1: fence posts
        {574, Kind::Poles, 0.75, 180, 172, "0xFF1E2A34", 3, 82, 16},         // detailOverlay0: telegraph poles
        {575, Kind::Trees, 0.69, 220, 102, "0xFF1A3220", 4},                 // detail0: near trees
        {576, Kind::TreeLine, 0.65, 100, 72, "0xFF22402A", 5},               // detail1: hedge and bushes
        {577, Kind::Hills, 0.61, 220, 52, "0xFF2A4A30", 6, 0, 0, 31},        // detail2: a low rolling field
        {578, Kind::TreeLine, 0.55, 260, 82, "0xFF34523A", 7},               // detail3: a wooded hill
        {579, Kind::Hills, 0.21, 200, 92, "0xFF45604A", 8, 0, 0, 67},        // detail4: hills
        {580, Kind::Hills, 0.15, 170, 97, "0xFF566C5C", 9},                  // detail5: far hills
        {581, Kind::Hills, 0.09, 150, 100, "0xFF6A7868", 10, 0, 0, 46},      // detail6: farther hills
        {582, Kind::Mountains, 0.06, 130, 122, "0xFF7E8070", 11},            // detail7: mountains
        {583, Kind::Mountains, 0.03, 110, 132, "0xFF96907E", 12, 0, 0, 75},  // detail8: far mountains
        {584, Kind::Moon, 0.45, 400, 60, "0xFFB0F0FF", 13, 120, 26, 42},     // sky1: the moon
        {585, Kind::Stars, 0.40, 90, 60, "0xFFFFFFFF", 14},                  // sky2: bright stars
        {586, Kind::Stars, 0.35, 70, 60, "0xFFFFE0C0", 15},                  // sky3: bluish stars
        {587, Kind::Stars, 0.30, 60, 60, "0xFFC0E8FF", 16},                  // sky4: faint yellow stars
        {588, Kind::Shade, 1.0, 256, 140, "0xFFFFFFFF", 17},                 // starSkyDarken: over the sky only
    };
    return pictures;
}

inline const Picture* Find(int sprite) {
    for (const Picture& p : Pictures()) {
        if (p.sprite == sprite) return &p;
    }
    return nullptr;
}

// The picture's size in texels, and the sprite's size: the texels stretched so that the room's
// scale brings them back to their screen size.
inline int DrawnWidth(const Picture& p) { return p.drawnWidth > 0 ? p.drawnWidth : p.screenPeriod; }
inline int DrawnHeight(const Picture& p) { return p.drawnHeight > 0 ? p.drawnHeight : p.screenHeight; }
inline int TexelWidth(const Picture& p) { return DrawnWidth(p) * kTexelsPerPixel; }
inline int TexelHeight(const Picture& p) { return DrawnHeight(p) * kTexelsPerPixel; }
inline int Unscaled(const Picture& p, int roomPixels) {
    return static_cast<int>(std::lround(roomPixels / p.roomScale));
}
// The sprite's size and its page entry's stretched placement within it.
inline int SpriteWidth(const Picture& p) { return Unscaled(p, p.screenPeriod); }
inline int SpriteHeight(const Picture& p) { return Unscaled(p, DrawnHeight(p)); }
inline int EntryLeft(const Picture& p) { return Unscaled(p, p.drawnLeft); }
inline int EntryWidth(const Picture& p) { return Unscaled(p, DrawnWidth(p)); }

// A small fixed generator, so the data file is the same on every build.
struct Random {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0; }
};

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), rows_(height, std::string(width, '.')) {}
    // Columns wrap, so a shape that crosses the right edge continues at the left: the picture tiles.
    void Set(int x, int y) {
        if (y < 0 || y >= height_) return;
        x %= width_;
        if (x < 0) x += width_;
        rows_[y][x] = '#';
    }
    void Column(int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y) Set(x, y);
    }
    void Fill(int left, int top, int right, int bottom) {
        for (int x = left; x <= right; ++x) Column(x, top, bottom);
    }
    void Disk(int cx, int cy, int r) {
        for (int y = -r; y <= r; ++y) {
            for (int x = -r; x <= r; ++x) {
                if (x * x + y * y <= r * r) Set(cx + x, cy + y);
            }
        }
    }
    // A fir: a triangle standing on a short trunk whose foot is at (x, foot).
    void Fir(int x, int foot, int height, int halfWidth) {
        const int trunk = std::max(1, height / 8);
        Column(x, foot - trunk, foot);
        for (int y = 0; y < height - trunk; ++y) {
            const int half = halfWidth * y / std::max(1, height - trunk);
            const int row = foot - height + y;
            for (int dx = -half; dx <= half; ++dx) Set(x + dx, row);
        }
    }
    // A broad tree: a round crown on a trunk.
    void BroadTree(int x, int foot, int height, int radius) {
        Fill(x - 1, foot - height + radius, x + 1, foot);
        Disk(x, foot - height + radius, radius);
        Disk(x - radius / 2, foot - height + radius + radius / 2, radius * 2 / 3);
        Disk(x + radius / 2, foot - height + radius + radius / 3, radius * 2 / 3);
    }
    int width() const { return width_; }
    int height() const { return height_; }
    std::vector<std::string> Rows() const { return rows_; }

private:
    int width_, height_;
    std::vector<std::string> rows_;
};

// A ridge line that repeats after the canvas's width: a few sines of whole periods.
inline std::vector<double> Ridge(int width, Random& random, int waves) {
    std::vector<double> line(width, 0.0);
    constexpr double kTau = 6.283185307179586;
    for (int w = 1; w <= waves; ++w) {
        const double amplitude = 1.0 / w, phase = random.Below(1000) / 1000.0 * kTau;
        const int cycles = w + random.Below(2);
        for (int x = 0; x < width; ++x) line[x] += amplitude * std::sin(kTau * cycles * x / width + phase);
    }
    double low = line[0], high = line[0];
    for (double v : line) low = std::min(low, v), high = std::max(high, v);
    for (double& v : line) v = high > low ? (v - low) / (high - low) : 0.5;  // 0 .. 1
    return line;
}

std::vector<std::string> DrawWhole(const Picture& p);

// The picture's texels: the drawn part of the whole period.
inline std::vector<std::string> Draw(const Picture& p) {
    const std::vector<std::string> whole = DrawWhole(p);
    std::vector<std::string> rows;
    for (int y = 0; y < TexelHeight(p); ++y)
        rows.push_back(whole[y].substr(p.drawnLeft * kTexelsPerPixel, TexelWidth(p)));
    return rows;
}

inline std::vector<std::string> DrawWhole(const Picture& p) {
    Canvas c(p.screenPeriod * kTexelsPerPixel, p.screenHeight * kTexelsPerPixel);
    Random random{static_cast<uint32_t>(p.seed) * 2654435761u};
    const int w = c.width(), h = c.height();
    switch (p.kind) {
        case Kind::Mountains: {
            // Peaks: a ridge made sharp by folding the sines, over ground to the bottom.
            std::vector<double> ridge = Ridge(w, random, 4);
            for (int x = 0; x < w; ++x) {
                const double sharp = 1.0 - std::abs(2.0 * ridge[x] - 1.0);
                c.Column(x, static_cast<int>(h * 0.05 + (1.0 - (0.35 * ridge[x] + 0.65 * sharp)) * h * 0.45), h - 1);
            }
            break;
        }
        case Kind::Hills: {
            std::vector<double> ridge = Ridge(w, random, 3);
            for (int x = 0; x < w; ++x) c.Column(x, static_cast<int>(h * 0.1 + (1.0 - ridge[x]) * h * 0.3), h - 1);
            break;
        }
        case Kind::TreeLine: {
            // Rolling ground with firs and round trees along its crest.
            std::vector<double> ridge = Ridge(w, random, 2);
            auto ground = [&](int x) { return static_cast<int>(h * 0.45 + (1.0 - ridge[(x % w + w) % w]) * h * 0.2); };
            for (int x = 0; x < w; ++x) c.Column(x, ground(x), h - 1);
            for (int x = random.Below(6); x < w; x += 5 + random.Below(9)) {
                const int height = h / 6 + random.Below(h / 4);
                if (random.Below(2)) {
                    c.Fir(x, ground(x) + 1, height, std::max(2, height / 4));
                } else {
                    c.BroadTree(x, ground(x) + 1, height, std::max(2, height / 3));
                }
            }
            break;
        }
        case Kind::Trees: {
            // A few tall trees with gaps between them, on a strip of ground.
            const int foot = h - h / 8;
            c.Fill(0, foot, w - 1, h - 1);
            for (int x = 20 + random.Below(20); x < w - 20; x += 90 + random.Below(80)) {
                const int height = h / 3 + random.Below(h / 2);
                if (random.Below(3)) {
                    c.Fir(x, foot, height, height / 5);
                } else {
                    c.BroadTree(x, foot, height, height / 4);
                }
            }
            break;
        }
        case Kind::Poles: {
            // One pole with a cross-arm and its insulators.
            const int pole = w / 2, arm = h / 12;
            c.Fill(pole - 2, 0, pole + 1, h - 1);
            c.Fill(pole - 14, arm, pole + 13, arm + 2);
            for (int insulator : {pole - 12, pole - 6, pole + 5, pole + 11})
                c.Fill(insulator, arm - 3, insulator + 1, arm - 1);
            break;
        }
        case Kind::Fence: {
            const int top = h / 3;
            c.Fill(0, h - 4, w - 1, h - 1);
            c.Fill(w / 2 - 2, top, w / 2 + 1, h - 1);
            c.Fill(0, top + 6, w - 1, top + 7);
            c.Fill(0, top + 20, w - 1, top + 21);
            break;
        }
        case Kind::Bushes: {
            for (int x = random.Below(20); x < w; x += 18 + random.Below(40)) {
                const int r = 6 + random.Below(h / 3);
                c.Disk(x, h - 1, r);
                c.Disk(x + r, h, r * 2 / 3);
            }
            break;
        }
        case Kind::Stars: {
            const int count = w * h / 1600 + 2;
            for (int i = 0; i < count; ++i) {
                const int x = random.Below(w), y = random.Below(h);
                c.Set(x, y);
                if (random.Below(6) == 0) c.Set(x + 1, y), c.Set(x, y + 1), c.Set(x + 1, y + 1);
            }
            break;
        }
        case Kind::Shade: c.Fill(0, 0, w - 1, h - 1); break;
        case Kind::Moon: {
            // A waxing moon: a disk with a bite taken out of its left side.
            const int cx = w / 3, cy = h / 2, r = 22;
            for (int y = -r; y <= r; ++y) {
                for (int x = -r; x <= r; ++x) {
                    const int bx = x + r * 2 / 3, by = y + r / 5;
                    if (x * x + y * y <= r * r && bx * bx + by * by > r * r) c.Set(cx + x, cy + y);
                }
            }
            break;
        }
    }
    return c.Rows();
}

}  // namespace ride_landscape
