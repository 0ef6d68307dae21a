#pragma once
// The first game's top-down rooms for tests: the player led into the entrance field and on from
// there, its position read, and the screen read back as pixels.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Image/Image.h"
#include "games/first/testing/CharacterTesting.h"
#include "tests/support/GoldenImage.h"

class TopDownTest : public CharacterTest {
public:
    static constexpr int kField = 85, kHub = 86, kRainWorld = 87, kClockWorld = 88, kDogRoom = 89;
    static constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

protected:
    // Game start, then the entrance field, where the top-down player is placed.
    void StartInField() {
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(3)) << Console();
        GotoRoom(kField);
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Room(), kField);
        ASSERT_EQ(Count(firstgame::obj::rpgVelmari), 1);
    }
    // On from the field (the player carried) to another room of the sequence.
    void StartIn(int room) {
        StartInField();
        GotoRoom(room);
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Room(), room);
    }

    // Ends the clock world's screen wave, which would take the player back to the hub 360 steps after
    // the arrival, for a case that stays longer.
    void StopScreenWave() {
        for (int32_t id : Instances(firstgame::obj::obj_controller_wave_rpgEvent)) {
            CallBuiltin("instance_destroy", {firstgame::Real(id)});
        }
    }

    double PlayerX() { return Get(firstgame::obj::rpgVelmari, firstgame::BV_x); }
    double PlayerY() { return Get(firstgame::obj::rpgVelmari, firstgame::BV_y); }
    void PlaceTopDown(double x, double y) {
        Set(firstgame::obj::rpgVelmari, firstgame::BV_x, x);
        Set(firstgame::obj::rpgVelmari, firstgame::BV_y, y);
    }
    // Steps until the room changes; the steps taken, or -1 when it did not within the limit.
    int StepUntilRoomChanges(int limit) {
        const int from = Room();
        for (int n = 1; n <= limit; ++n) {
            if (Step(1)) return -1;
            if (Room() != from) return n;
        }
        return -1;
    }

    // The screen as drawn, through the game's own screen_save.
    std::vector<uint8_t> Screen(int* width, int* height) {
        CallBuiltin("screen_save", {firstgame::Text("topdown.png")});
        const std::filesystem::path saved = m_dir / "save" / "FirstGame" / "topdown.png";
        std::ifstream in(saved, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) return {};
        uint8_t* pixels = Image_DecodePNG(bytes.data(), static_cast<int>(bytes.size()), width, height, false);
        if (!pixels) return {};
        std::vector<uint8_t> rgba(pixels, pixels + size_t(*width) * size_t(*height) * 4);
        Image_ReleasePNG();
        return rgba;
    }
    void ExpectScreenMatches(const char* golden) {
        int width = 0, height = 0;
        const std::vector<uint8_t> rgba = Screen(&width, &height);
        ASSERT_FALSE(rgba.empty());
        ExpectMatchesGolden(rgba, width, height, std::string(RUNNER_SOURCE_DIR) + "/games/first/golden/" + golden);
    }
};
