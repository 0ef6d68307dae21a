// test-runs: parts
// A night played from a recording as a player gives it: a new game, into bed beside it, the
// count-down, the dream's balcony, and key 9 back to the home room, where the player gets up.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <iterator>

#include "Files/Image/Image.h"
#include "games/first/testing/FirstGameFixture.h"
#include "games/first/tests/FirstGameTesting.h"
#include "tests/support/BuiltinCall.h"
#include "tests/support/GoldenImage.h"

using namespace firstgame;

namespace {

// The top-left corner where the count-down is drawn.
std::vector<uint8_t> Corner(const ScreenPicture& screen) {
    std::vector<uint8_t> corner;
    for (int y = 0; y < 64; ++y)
        corner.insert(corner.end(), screen.rgba.begin() + (size_t(y) * screen.width) * 4,
                      screen.rgba.begin() + (size_t(y) * screen.width + 64) * 4);
    return corner;
}

// More frames than bed, count-down and the room change after it take together.
constexpr int kCountDownFrames = 600;

class DreamRoute : public FirstGameTest {
protected:
    double Bed(GameVariable slot) { return ScriptValue_ToReal(GetSlotOf(obj::object_bed, slot)); }
    double PlayerAt(firstgame::BuiltinVariable variable) { return Builtin(obj::velmari, variable); }
    // Steps until the condition holds, at most limit; the frame count so far.
    template <typename Condition>
    bool StepUntil(int limit, Condition condition) {
        for (int n = 0; n < limit; ++n) {
            if (Step(1)) return false;
            ++frame;
            if (condition()) return true;
        }
        return false;
    }
    void StepTo(int target) {
        ASSERT_LE(frame, target);
        ASSERT_FALSE(Step(target - frame)) << Console();
        frame = target;
    }
    int frame = 0;
};

// The recording (games/first/data/dream.txt).
TEST_F(DreamRoute, IntoBedThroughTheDreamAndAwakeAgain) {
    const std::filesystem::path recording = std::filesystem::path(RUNNER_BUILD_DIR) / "first" / "dream.rec";
    ASSERT_TRUE(Start(DataFile(), FirstGame_FillLinkRecord, {"-playback", recording.string()})) << Console();
    // Pixels from a warm-up before the count-down to its end, and before the balcony's picture.
    DrawPixelsOnlyUpTo({224}, kPictureWarmUp);
    StepTo(224);
    DrawPixelsOnlyUpTo({kCountDownFrames}, kCountDownFrames);
    ASSERT_EQ(Room(), 4);
    EXPECT_EQ(PlayerAt(BV_x), 920) << "fourteen steps left of the new-game arrival";
    EXPECT_EQ(Global(VAR_still), 0);

    // Into bed, then the count-down "3", "2", "1": the corner is the same within each number's
    // range and changes at 60 and 121.
    ASSERT_TRUE(StepUntil(60, [&] { return Bed(VAR_asleepCount) == 1; })) << Console();
    EXPECT_EQ(PlayerAt(BV_x), 900) << "in bed";
    std::map<int, std::vector<uint8_t>> corners;
    for (int counter : {0, 59, 60, 90, 120, 121, 179}) {
        if (counter > 0) ASSERT_TRUE(StepUntil(200, [&] { return Bed(VAR_asleepCounter) == counter; }));
        corners[counter] = Corner(SaveScreen());
        if (counter == 90) ExpectScreenMatches("night_countdown_2.png");
    }
    EXPECT_EQ(corners[0], corners[59]);
    EXPECT_EQ(corners[60], corners[120]);
    EXPECT_EQ(corners[121], corners[179]);
    EXPECT_NE(corners[0], corners[60]);
    EXPECT_NE(corners[60], corners[121]);
    EXPECT_NE(corners[0], corners[121]);

    ASSERT_TRUE(StepUntil(5, [&] { return Room() != 4; }));
    EXPECT_EQ(Room(), 6);
    EXPECT_EQ(PlayerAt(BV_x), 481);
    EXPECT_EQ(PlayerAt(BV_y), 353);
    EXPECT_EQ(Global(VAR_IRL), 0);

    DrawPixelsOnlyUpTo({610 - frame}, kPictureWarmUp);
    StepTo(610);
    EXPECT_EQ(Global(VAR_still), 0) << "the balcony's arrival fade is over";
    ExpectScreenMatches("night_dream_balcony.png");

    StepTo(622);
    ASSERT_EQ(Room(), 4) << "key 9 woke the player";
    EXPECT_EQ(PlayerAt(BV_x), 935);
    EXPECT_EQ(PlayerAt(BV_y), 623);
    EXPECT_EQ(Count(obj::trigger_wake), 1);
    StepTo(760);
    EXPECT_EQ(Count(obj::trigger_wake), 0);
    EXPECT_EQ(PlayerAt(BV_x), 955) << "path 1 walked the player out of bed";
    EXPECT_EQ(PlayerAt(BV_y), 623);
    EXPECT_EQ(Room(), 4);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
