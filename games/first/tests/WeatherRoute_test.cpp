// test-runs: parts
// A route with a fixed seed: 600 frames in the rain world under heavy rain, then 600 frames in the
// dark world with the lantern lit. The picture at the end of each is pinned, particles and
// darkness included, and the heavy rain's loop plays with one voice and stops in the dark world.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Files/Image/Image.h"
#include "games/first/testing/WorldFixture.h"
#include "tests/support/GoldenImage.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr int32_t kLanternScript = 8;

class WeatherRoute : public FirstWorldTest {
protected:
    // Voices of a sound that play and are not fading out after a stop.
    static int Sounding(int sound) {
        int n = 0;
        for (const auto& voice : g_Audio.voices) {
            if (voice && voice->active && voice->soundId == sound && voice->stopCount == 0 &&
                Audio_VoiceIsPlaying(voice.get())) {
                ++n;
            }
        }
        return n;
    }
};

TEST_F(WeatherRoute, HeavyRainThenTheDarkWorldByLanternLight) {
    StartIn(kCastleHallway);
    // Dreaming, and the dream rolled heavy rain.
    firstgame::Global(VAR_IRL) = Real(0);
    firstgame::Global(VAR_rainSeed) = Real(2);
    GoAndSettle(kRainWorld, 640, 600);
    ASSERT_EQ(Count(obj::heavyRainCaller), 1);
    DrawPixelsOnlyUpTo({600}, kPictureWarmUp);
    for (int frame = 0; frame < 600; frame += 100) {
        ASSERT_FALSE(Step(100)) << Console();
        ASSERT_EQ(Sounding(kRainLoop), 1) << "frame " << frame;
    }
    const double rainSystem = Global(VAR_heavyRainSystem);
    EXPECT_GT(Call("part_particles_count", {Real(rainSystem)}), 1000) << "the rain fills the room";
    ExpectScreenMatches("rain_world_600.png");

    // The lantern lit in the dark world: the darkness thins to half and holds.
    GoAndSettle(kDarkWorld, 640, 500);
    EXPECT_EQ(Sounding(kRainLoop), 0) << "the rain stays behind";
    EXPECT_EQ(Count(obj::heavyRainCaller), 0);
    {
        ScriptValue result;
        Script_CallByIndex(Player(), Player(), &result, 0, kLanternScript, nullptr);
        ScriptValue_Free(&result);
    }
    Press(16);
    DrawPixelsOnlyUpTo({600}, kPictureWarmUp);
    ASSERT_FALSE(Step(2)) << Console();
    ASSERT_EQ(Builtin(obj::lntrnEffectDark, BV_sprite_index), kLanternOn);
    ASSERT_FALSE(Step(598)) << Console();
    EXPECT_NEAR(Var(obj::obj_light_ctrl, VAR_Blackness_Value), 0.5, 1e-5);
    ExpectScreenMatches("dark_world_lantern_600.png");
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
