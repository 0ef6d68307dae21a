// Speaker layouts: channel slots per device format, the panning table, and the layout text that
// re-angles the ring.
#include <cmath>

#include "Files/Sound/Mixer/MixTesting.h"

namespace {

class Speakers : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this reset runs before each test body.
    void SetUp() override { VLOpenAL_Reset(); }
};

TEST_F(Speakers, StereoTablePlacesLeftRightAndCentre) {
    std::unique_ptr<ALCdevice_struct> device(MakeTestDevice(AL_FORMAT_STEREO16));
    EXPECT_EQ(device->channelCount, 2);
    EXPECT_EQ(device->speakers[0], kSpeakerFrontLeft);
    EXPECT_EQ(device->speakers[1], kSpeakerFrontRight);
    struct Case {
        int position;
        float left, right;
    };
    // Positions 128 and 384 are a quarter turn right and left, where one speaker takes the whole
    // gain. At 0 and 256, ahead and behind, both get the square root of one half, so the squares
    // still add up to 1.
    const Case cases[] = {{0, 0.70710678f, 0.70710678f}, {128, 0, 1}, {384, 1, 0}, {256, 0.70710678f, 0.70710678f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(device->panning[c.position][kSpeakerFrontLeft], c.left, 1e-5) << c.position;
        EXPECT_NEAR(device->panning[c.position][kSpeakerFrontRight], c.right, 1e-5) << c.position;
    }
    // Power stays constant around the circle.
    for (int p = 0; p < kPanningPositions; ++p) {
        float l = device->panning[p][kSpeakerFrontLeft], r = device->panning[p][kSpeakerFrontRight];
        ASSERT_NEAR(l * l + r * r, 1.0f, 1e-4) << p;
    }
}

TEST_F(Speakers, LayoutsSetChannelsSlotsAndNeverFeedTheLowFrequencySpeaker) {
    struct Case {
        int32_t format;
        int32_t channels;
        std::vector<int32_t> slots;
    };
    // Slots are speaker ids in the order of the device's channels. In 7.1, channel 4 goes to id 7
    // and channel 6 to id 4, so channel number and id must not be mixed up.
    const Case cases[] = {
        {AL_FORMAT_MONO_FLOAT32, 1, {kSpeakerFrontCentre}},
        {AL_FORMAT_STEREO_FLOAT32, 2, {0, 1}},
        {AL_FORMAT_QUAD16, 4, {0, 1, 4, 5}},
        {AL_FORMAT_51CHN32, 6, {0, 1, 2, 3, 4, 5}},
        {AL_FORMAT_61CHN16, 7, {0, 1, 2, 3, 7, 8, 6}},
        {AL_FORMAT_71CHN32, 8, {0, 1, 2, 3, 7, 8, 4, 5}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ALCdevice_struct> device(MakeTestDevice(c.format));
        ASSERT_EQ(device->channelCount, c.channels) << std::hex << c.format;
        for (int k = 0; k < c.channels; ++k) EXPECT_EQ(device->speakers[k], c.slots[k]) << c.format << " slot " << k;
        for (int p = 0; p < kPanningPositions; ++p) {
            // This holds for layouts without that speaker too, since the table has a column for it
            // whatever the format.
            ASSERT_EQ(device->panning[p][kSpeakerLowFrequency], 0.0f) << c.format;
            if (c.channels == 1) ASSERT_EQ(device->panning[p][kSpeakerFrontCentre], 1.0f);
        }
    }
    // 5.1: straight ahead is the centre speaker; straight behind is between the two back speakers.
    std::unique_ptr<ALCdevice_struct> surround(MakeTestDevice(AL_FORMAT_51CHN16));
    EXPECT_NEAR(surround->panning[0][kSpeakerFrontCentre], 1.0f, 1e-5);
    EXPECT_NEAR(surround->panning[256][kSpeakerBackLeft], surround->panning[256][kSpeakerBackRight], 1e-5);
}

TEST_F(Speakers, LayoutTextReanglesTheRingAndReportsBadEntries) {
    RecordedConsole console(OutputConsole);
    float angles[2] = {-1.5707964f, 1.5707964f};
    int32_t ids[2] = {kSpeakerFrontLeft, kSpeakerFrontRight};
    // Spaces around names and the empty entry are accepted. "bl" is a known speaker that is not in
    // this ring, so it changes nothing and prints nothing; "=5" and "noequals" are also passed
    // over without a message.
    Speakers_ApplyLayout("layout", "fl=-30, fr = 30,,bl=10, xx=10, fr=200, =5, noequals", angles, ids, 2);
    EXPECT_NEAR(angles[0], -30 * M_PI / 180, 1e-6);
    EXPECT_NEAR(angles[1], 30 * M_PI / 180, 1e-6);  // 200 was refused
    EXPECT_EQ(console.text,
              "Unknown speaker for layout: \"xx\"\n"
              "Invalid angle for speaker \"fr\": 200\n");

    // Entries that swap the speakers sort the ring by angle, ids moving with their angles.
    Speakers_ApplyLayout("layout", "front-left=90,front-right=-90", angles, ids, 2);
    // Right now stands at -90 degrees and left at 90, so ascending order puts right first. The
    // long names reach the same speakers as "fl" and "fr".
    EXPECT_EQ(ids[0], kSpeakerFrontRight);
    EXPECT_EQ(ids[1], kSpeakerFrontLeft);
    EXPECT_NEAR(angles[0], -M_PI / 2, 1e-6);
}

TEST_F(Speakers, TablePositionsMapToAngles) {
    // A circle has 512 positions, so 64 is an eighth of a turn. From 256 on the angle is negative:
    // 256 gives -pi rather than pi, and 384 is 128 steps short of a full turn, hence -pi / 2.
    EXPECT_FLOAT_EQ(Speakers_LutPosToAngle(0), 0.0f);
    EXPECT_FLOAT_EQ(Speakers_LutPosToAngle(64), static_cast<float>(M_PI / 4));
    EXPECT_FLOAT_EQ(Speakers_LutPosToAngle(128), static_cast<float>(M_PI / 2));
    EXPECT_FLOAT_EQ(Speakers_LutPosToAngle(256), static_cast<float>(-M_PI));
    EXPECT_FLOAT_EQ(Speakers_LutPosToAngle(384), static_cast<float>(-M_PI / 2));
}

}  // namespace
