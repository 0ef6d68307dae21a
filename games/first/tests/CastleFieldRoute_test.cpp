// test-runs: parts
// A walk across the castle field played from a recording: the field has no edge, so walking right
// brings the view near the room's edge again and again, and each time the room, the view and the
// background layers are pushed back together. The parallax is pinned in two pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Files/Image/Image.h"
#include "games/first/testing/FirstGameFixture.h"
#include "tests/support/BuiltinCall.h"
#include "tests/support/GoldenImage.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

class CastleFieldRoute : public FirstGameTest {
protected:
    double LayerX(const char* layer) {
        ScriptValue value = CallBuiltin("layer_get_x", {Text(layer)});
        const double x = ScriptValue_ToReal(value);
        ScriptValue_Free(&value);
        return x;
    }
};

// The recording (games/first/data/castle.txt) holds the right arrow from frame 200 to 649.
TEST_F(CastleFieldRoute, WalkingRightAcrossTheFieldWrapsTheRoom) {
    const std::filesystem::path recording = std::filesystem::path(RUNNER_BUILD_DIR) / "first" / "castle.rec";
    ASSERT_TRUE(Start(DataFile(), FirstGame_FillLinkRecord, {"-playback", recording.string()})) << Console();
    DrawPixelsOnlyUpTo({320, 620}, kPictureWarmUp);
    ASSERT_FALSE(Step(3)) << Console();
    SetBuiltinOn(obj::velmari, BV_x, Real(2150));
    SetBuiltinOn(obj::velmari, BV_y, Real(1000));
    GotoRoom(kCastleField);
    int frame = 3, wraps = 0;
    double lastX = 0, walked = 0;
    while (frame < 700) {
        ASSERT_FALSE(Step(1)) << Console();
        ++frame;
        ASSERT_EQ(Room(), kCastleField) << "frame " << frame;
        const double x = Builtin(obj::velmari, BV_x);
        if (frame < 199) {
            lastX = x;  // arriving, the view starts at the room's corner and the room is pushed once
            continue;
        }
        if (frame == 199) EXPECT_EQ(x, lastX) << "standing until the arrow";
        if (x < lastX - 40) {
            ++wraps;
            walked += x + 80 - lastX;
        } else {
            walked += x - lastX;
        }
        lastX = x;
        if (frame == 320) ExpectScreenMatches("castle_field_320.png");
        if (frame == 620) ExpectScreenMatches("castle_field_620.png");
    }
    EXPECT_GE(wraps, 1) << "the room wrapped";
    EXPECT_NEAR(walked, 450, 2) << "the walk itself went on unbroken";
    EXPECT_EQ(Global(VAR_still), 0);
    ScriptValue viewX = CallBuiltin("camera_get_view_x", {Real(Global(VAR_cam))});
    EXPECT_NEAR(LayerX("Backgrounds_9"), 0.1 * ScriptValue_ToReal(viewX), 0.5)
        << "the farthest layer keeps its factor after the wraps";
    ScriptValue_Free(&viewX);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
