// Speaker layouts and the panning table: which speaker each output channel carries, where the
// speakers stand on the circle around the listener, and how much of a sound at each of 512
// positions on that circle each speaker gets.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Sound/Mixer/MixTypes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Includes the ending zero, so at most 255 characters of the option are read.
constexpr int kLayoutTextLength = 256;

// Degrees run clockwise from straight ahead: negative to the left, positive to the right, 180
// behind.
struct RingSpeaker {
    int32_t id;
    int32_t degrees;
};

// The ring lists the speakers by rising angle, as the sector search in Device_InitPanning needs.
// The low frequency speaker has no direction, so it counts in channels but not in ringCount.
struct Layout {
    int32_t channels;
    int32_t ringCount;
    RingSpeaker ring[8];
    bool lowFrequency;
    // The device's channel order; empty (all 0) keeps the ring order.
    int32_t deviceOrder[8];
};

// Output channels follow the usual interleaved order of each layout (front left, front right,
// centre, low frequency, then the back or side pairs).
const Layout kMono = {1, 1, {{kSpeakerFrontCentre, 0}}, false, {}};
const Layout kStereo = {2, 2, {{kSpeakerFrontLeft, -90}, {kSpeakerFrontRight, 90}}, false, {}};
const Layout kQuad = {
    4,
    4,
    {{kSpeakerBackLeft, -135}, {kSpeakerFrontLeft, -45}, {kSpeakerFrontRight, 45}, {kSpeakerBackRight, 135}},
    false,
    {0, 1, 4, 5}};
const Layout k51 = {6,
                    5,
                    {{kSpeakerBackLeft, -110},
                     {kSpeakerFrontLeft, -30},
                     {kSpeakerFrontCentre, 0},
                     {kSpeakerFrontRight, 30},
                     {kSpeakerBackRight, 110}},
                    true,
                    {0, 1, 2, 3, 4, 5}};
const Layout k61 = {7,
                    6,
                    {{kSpeakerSideLeft, -90},
                     {kSpeakerFrontLeft, -30},
                     {kSpeakerFrontCentre, 0},
                     {kSpeakerFrontRight, 30},
                     {kSpeakerSideRight, 90},
                     {kSpeakerBackCentre, 180}},
                    true,
                    {0, 1, 2, 3, 7, 8, 6}};
const Layout k71 = {8,
                    7,
                    {{kSpeakerBackLeft, -150},
                     {kSpeakerSideLeft, -90},
                     {kSpeakerFrontLeft, -30},
                     {kSpeakerFrontCentre, 0},
                     {kSpeakerFrontRight, 30},
                     {kSpeakerSideRight, 90},
                     {kSpeakerBackRight, 150}},
                    true,
                    {0, 1, 2, 3, 7, 8, 4, 5}};

const Layout& LayoutOf(int32_t format) {
    switch (Format_ChannelCount(format)) {
        case 2: return kStereo;
        case 4: return kQuad;
        case 6: return k51;
        case 7: return k61;
        case 8: return k71;
        default: return kMono;
    }
}

float Radians(long degrees) { return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0); }

// Exact, case-sensitive match. The low frequency speaker has no name here because it has no place
// on the ring; -1 means unknown.
int32_t SpeakerByName(const char* name) {
    static const struct {
        const char* shortName;
        const char* longName;
        int32_t id;
    } kNames[] = {
        {"fl", "front-left", kSpeakerFrontLeft},     {"fr", "front-right", kSpeakerFrontRight},
        {"fc", "front-center", kSpeakerFrontCentre}, {"bl", "back-left", kSpeakerBackLeft},
        {"br", "back-right", kSpeakerBackRight},     {"bc", "back-center", kSpeakerBackCentre},
        {"sl", "side-left", kSpeakerSideLeft},       {"sr", "side-right", kSpeakerSideRight},
    };
    for (const auto& entry : kNames) {
        if (std::strcmp(name, entry.shortName) == 0 || std::strcmp(name, entry.longName) == 0) return entry.id;
    }
    return -1;
}

// The option store of this runner answers every key with its default.
const char* Options_GetText(const char* block, const char* key, const char* fallback) { return fallback; }

}  // namespace

// Each quarter of the circle takes 128 positions, spaced evenly in x / (x + y) rather than in
// angle: position 32 is atan(32 / 96), about 18.4 degrees, and 64 is 45. Position 128 is right,
// 256 behind (-180), 384 left. Valid for 0 to 511, where no divisor reaches zero.
float Speakers_LutPosToAngle(int32_t p) {
    double angle;
    if (p < 128)
        angle = std::atan(static_cast<double>(p) / (128 - p));
    else if (p < 256)
        angle = std::atan(static_cast<double>(p - 128) / (256 - p)) + kPi / 2;
    else if (p < 384)
        angle = std::atan(static_cast<double>(p - 256) / (384 - p)) - kPi;
    else
        angle = std::atan(static_cast<double>(p - 384) / (512 - p)) - kPi / 2;
    return static_cast<float>(angle);
}

void Speakers_ParseLayout(const char* key, float* angles, int32_t* ids, int32_t count) {
    Speakers_ApplyLayout(key, Options_GetText("", key, ""), angles, ids, count);
}

// Angles and ids are parallel arrays changed in place. With "fl=-45, fr=45" the slot holding
// kSpeakerFrontLeft gets -0.785 radians and the front right one 0.785; speakers not named keep
// their angles. The final sort restores the rising order that Device_InitPanning relies on.
void Speakers_ApplyLayout(const char* key, const char* option, float* angles, int32_t* ids, int32_t count) {
    char text[kLayoutTextLength];
    // Works on a copy because the parsing below writes zero bytes into the text. strncpy adds no
    // ending zero when the option fills the space, hence the next line.
    std::strncpy(text, option ? option : "", sizeof text - 1);
    text[sizeof text - 1] = '\0';

    char* entry = text;
    while (*entry) {
        char* end = std::strchr(entry, ',');
        if (end) *end = '\0';
        char* equals = std::strchr(entry, '=');
        // An entry without "=", or with nothing before it, is skipped without a message.
        if (equals && equals != entry) {
            char* nameEnd = equals;
            while (nameEnd > entry && nameEnd[-1] == ' ') --nameEnd;
            *nameEnd = '\0';
            int32_t id = SpeakerByName(entry);
            if (id < 0) {
                OutputConsole->Output("Unknown speaker for %s: \"%s\"\n", key, entry);
            } else {
                const char* value = equals + 1;
                while (*value == ' ') ++value;
                // Whole degrees only: "30.5" reads as 30, and text that is no number as 0.
                long degrees = std::strtol(value, nullptr, 10);
                // A known speaker that this layout lacks matches no slot, so its entry changes
                // nothing and prints nothing.
                for (int32_t slot = 0; slot < count; ++slot) {
                    if (ids[slot] != id) continue;
                    if (degrees < -180 || degrees > 180) {
                        OutputConsole->Output("Invalid angle for speaker \"%s\": %ld\n", entry, degrees);
                    } else {
                        angles[slot] = Radians(degrees);
                    }
                    break;
                }
            }
        }
        if (!end) break;
        // Skips runs of commas and spaces, so "fl=-30,, fr=30" yields two entries.
        entry = end + 1;
        while (*entry == ' ' || *entry == ',') ++entry;
    }

    // Selection sort by angle; of equal angles the first stays first.
    for (int32_t i = 0; i < count; ++i) {
        int32_t lowest = i;
        for (int32_t j = i + 1; j < count; ++j) {
            if (angles[j] < angles[lowest]) lowest = j;
        }
        if (lowest != i) {
            // Both arrays swap together, so angles[i] still belongs to ids[i].
            std::swap(angles[i], angles[lowest]);
            std::swap(ids[i], ids[lowest]);
        }
    }
}

// The panning table is indexed by speaker id, while device->speakers maps each output channel to
// such an id. Re-angling or re-sorting the ring therefore changes the gains but not the channel
// order.
void Device_InitPanning(ALCdevice_struct* device) {
    const Layout& layout = LayoutOf(device->format);
    device->channelCount = layout.channels;
    float angles[8];
    int32_t ids[8];
    int32_t ringCount = layout.ringCount;
    for (int32_t i = 0; i < ringCount; ++i) {
        ids[i] = layout.ring[i].id;
        angles[i] = Radians(layout.ring[i].degrees);
    }
    for (int32_t& slot : device->speakers) slot = 0;
    // Filled before the option is read, so a re-sorted ring cannot move the output channels.
    for (int32_t i = 0; i < ringCount; ++i) device->speakers[i] = ids[i];
    if (layout.lowFrequency) device->speakers[ringCount] = kSpeakerLowFrequency;

    if (ringCount > 1) Speakers_ParseLayout("layout", angles, ids, ringCount);

    for (int32_t p = 0; p < kPanningPositions; ++p) {
        float* entry = device->panning[p];
        // Speakers outside the chosen sector stay at 0, and so does low frequency at every
        // position.
        for (int32_t k = 0; k < kMaxOutputChannels; ++k) entry[k] = 0.0f;
        if (ringCount == 1) {
            entry[ids[0]] = 1.0f;
            continue;
        }
        double theta = Speakers_LutPosToAngle(p);
        bool placed = false;
        for (int32_t j = 0; j + 1 < ringCount && !placed; ++j) {
            // The half-open range gives a position exactly on a speaker to one sector only. Two
            // speakers at the same angle form an empty sector, so the division below never sees a
            // zero width.
            if (angles[j] <= theta && theta < angles[j + 1]) {
                // Stretches the sector to a quarter turn, so the squares of the two gains add up
                // to 1. In 5.1, position 64 (45 degrees) lies between 30 and 110: t is 16.9
                // degrees, giving front right 0.957 and back right 0.290.
                double t = (theta - angles[j]) * (kPi / 2) / (angles[j + 1] - angles[j]);
                entry[ids[j]] = static_cast<float>(std::cos(t));
                entry[ids[j + 1]] = static_cast<float>(std::sin(t));
                placed = true;
            }
        }
        // What remains is the sector that runs from the last speaker behind the listener to the
        // first. Adding a full turn keeps the angles rising: in stereo, -180 becomes 180, halfway
        // from 90 to 270, and both speakers get 0.707.
        if (!placed) {
            int32_t last = ringCount - 1;
            if (theta < angles[0]) theta += 2 * kPi;
            double t = (theta - angles[last]) * (kPi / 2) / (angles[0] + 2 * kPi - angles[last]);
            entry[ids[last]] = static_cast<float>(std::cos(t));
            entry[ids[0]] = static_cast<float>(std::sin(t));
        }
    }

    // A given order starts 0, 1, so a nonzero second entry tells it from an empty one. In 7.1 this
    // puts the side pair before the back pair.
    if (layout.deviceOrder[0] != 0 || layout.deviceOrder[1] != 0) {
        for (int32_t k = 0; k < layout.channels; ++k) device->speakers[k] = layout.deviceOrder[k];
    }
}
