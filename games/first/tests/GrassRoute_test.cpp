// test-runs: parts
// A walk through the concrete hallway played from a recording: over two puddles, which splash with
// the footsteps, then into the tall grass, where only the player's upper body shows, and out again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Files/Sound/Audio_Main.h"
#include "Files/Image/Image.h"
#include "games/first/testing/WorldFixture.h"
#include "tests/support/BuiltinCall.h"
#include "tests/support/GoldenImage.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

// The walk loop compares its picture at this frame, and the drawing set-up names the same frame.
// The golden file's name also spells out 500, so a new value here needs a new picture.
constexpr int kGrassGoldenFrame = 500;

class GrassRoute : public FirstWorldTest {
protected:
    // Takes the picture through the game's own screen_save, reads the file back and compares the
    // decoded pixels. The ASSERTs in here leave only this helper, so the calling test goes on
    // after one fails.
    void ExpectScreenMatches(const char* golden) {
        CallBuiltin("screen_save", {Text("grass.png")});
        const std::filesystem::path saved = m_dir / "save" / "FirstGame" / "grass.png";
        std::ifstream in(saved, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << saved;
        int width = 0, height = 0;
        uint8_t* pixels = Image_DecodePNG(bytes.data(), static_cast<int>(bytes.size()), &width, &height, false);
        ASSERT_NE(pixels, nullptr);
        // Four bytes a pixel, copied out before Image_ReleasePNG gives the decoder's memory back.
        // The comparison below works on the copy.
        std::vector<uint8_t> rgba(pixels, pixels + size_t(width) * size_t(height) * 4);
        Image_ReleasePNG();
        ExpectMatchesGolden(rgba, width, height, std::string(RUNNER_SOURCE_DIR) + "/games/first/golden/" + golden);
    }
    // Voices of one of the sounds that have started and are not being stopped.
    static int Sounding(std::initializer_list<int> sounds) {
        int n = 0;
        for (const auto& voice : g_Audio.voices) {
            for (int sound : sounds) {
                if (voice && voice->soundId == sound && voice->stopCount == 0 && Audio_VoiceIsPlaying(voice.get())) ++n;
            }
        }
        return n;
    }
    // Whether the player's bounding box meets an instance of the object.
    bool Over(int object) {
        CInstance* player = Player();
        // collision_rectangle answers with an instance id, or a negative number when it meets
        // nothing, hence the test for >= 0.
        return Call("collision_rectangle",
                    {Real(Get(player, "bbox_left")), Real(Get(player, "bbox_top")), Real(Get(player, "bbox_right")),
                     Real(Get(player, "bbox_bottom")), Real(object), Real(0), Real(0)}) >= 0;
    }
};

// The recording (games/first/data/grass.txt) holds the right arrow from frame 200 to 619.
TEST_F(GrassRoute, WalkingThroughThePuddlesAndTheTallGrass) {
    const std::filesystem::path recording = std::filesystem::path(RUNNER_BUILD_DIR) / "first" / "grass.rec";
    ASSERT_TRUE(Start(DataFile(), FirstGame_FillLinkRecord, {"-playback", recording.string()})) << Console();
    DrawPixelsOnlyUpTo({kGrassGoldenFrame}, kPictureWarmUp);
    ASSERT_FALSE(Step(3)) << Console();
    SetBuiltinOn(obj::velmari, BV_x, Real(300));
    SetBuiltinOn(obj::velmari, BV_y, Real(600));
    GotoRoom(kBetonHallway3);
    int splashFrames = 0, hiddenFrames = 0, hiddenOutside = 0, rustles = 0, puddleFrames = 0;
    // Three frames have already run, so counting from 4 keeps `frame` in step with the recording's
    // own frame numbers. The key is up after 619, and the rest of the loop watches the player
    // standing.
    for (int frame = 4; frame <= 700; ++frame) {
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Room(), kBetonHallway3) << "frame " << frame;
        const bool visible = Builtin(obj::velmari, BV_visible) > 0.5;
        // Frames that also touch grassControllerOther are left out: at that border the player may
        // be shown or hidden, and neither check below judges it.
        const bool inGrass = Over(obj::grassControllerCollision) && !Over(obj::grassControllerOther);
        if (Over(obj::betonPuddle1) || Over(obj::betonPuddle2)) {
            ++puddleFrames;
            if (Sounding({79, 80, 81, 82, 83, 84, 85}) > 0) ++splashFrames;
        }
        if (!visible) ++hiddenFrames;
        if (!visible && !inGrass && !Over(obj::grassControllerOther)) ++hiddenOutside;
        if (inGrass) EXPECT_FALSE(visible) << "frame " << frame;
        // Adds one for a frame in which sound 98 is heard, however many voices it has.
        rustles += Sounding({98}) > 0;
        if (frame == kGrassGoldenFrame) {
            // Makes sure the player is still deep in the grass, so a shifted walk fails here with
            // its x and not as a puzzling picture difference.
            ASSERT_TRUE(inGrass) << "x " << Builtin(obj::velmari, BV_x);
            ExpectScreenMatches("grass_walk_500.png");
        }
    }
    EXPECT_GT(puddleFrames, 60) << "the walk crossed both puddles";
    // Splashes may pause between footsteps, so only more than half of the puddle frames must
    // sound: 61 such frames need at least 31.
    EXPECT_GT(splashFrames, puddleFrames / 2) << "the puddles splashed under the footsteps";
    EXPECT_GT(hiddenFrames, 60) << "the grass hid the player";
    EXPECT_EQ(hiddenOutside, 0);
    EXPECT_GT(rustles, 0);
    EXPECT_GT(Builtin(obj::velmari, BV_x), 660) << "the player walked out of the grass";
    EXPECT_EQ(Builtin(obj::velmari, BV_visible), 1);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
