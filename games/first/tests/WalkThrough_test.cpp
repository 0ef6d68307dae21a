// test-runs: parts
// Scenery the player walks through, and the rooms on the way into the city: the apartment's
// platforms, stairs, walls and door; puddles and the grass rustle; tall grass; the city entrance,
// rain-moon and apartment rooms' own code.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Files/Image/Image.h"
#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr int kCityEntrance = 50;
constexpr int kApartment01 = 55, kApartmentReturn = 56, kApartmentUpper = 57, kApartmentUpperReturn = 59;

class WalkThrough : public FirstWorldTest {
protected:
    // Voices of a sound that play and are not being stopped.
    static int Sounding(int sound) {
        int n = 0;
        for (const auto& voice : g_Audio.voices) {
            if (voice && voice->soundId == sound && voice->stopCount == 0 && Audio_VoiceIsPlaying(voice.get())) ++n;
        }
        return n;
    }
    static CInstance* Nth(int object, int n) {
        return Instance_FindById(static_cast<int32_t>(Call("instance_find", {Real(object), Real(n)})));
    }
    static int Splashes() {
        int n = 0;
        for (int sound = 79; sound <= 85; ++sound) n += Sounding(sound);
        return n;
    }
    // The screen of the last frame as RGBA rows.
    std::vector<uint8_t> Screen(int& width, int& height) {
        CallBuiltin("screen_save", {Text("walk.png")});
        const std::filesystem::path saved = m_dir / "save" / "FirstGame" / "walk.png";
        std::ifstream in(saved, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uint8_t* pixels = Image_DecodePNG(bytes.data(), static_cast<int>(bytes.size()), &width, &height, false);
        if (!pixels) return {};
        std::vector<uint8_t> rgba(pixels, pixels + size_t(width) * size_t(height) * 4);
        Image_ReleasePNG();
        return rgba;
    }
};

// ---- the apartment ------------------------------------------------------------------------------

struct FlipCase {
    const char* name;
    int trigger, piece;
    double front, behind;
};

class PieceFlip : public WalkThrough, public ::testing::WithParamInterface<FlipCase> {};

// Each entry into the zone flips every piece once, from what the first piece shows; the piece's
// depth follows its look: one behind the player in the one look, one in front in every other.
TEST_P(PieceFlip, EachEntryFlipsEveryPieceOnce) {
    DrawNoPixels();
    const FlipCase& c = GetParam();
    StartIn(kApartmentUpper, 1100, 600);
    ASSERT_GE(Count(c.piece), 2);
    Set(Nth(c.piece, 1), "sprite_index", c.front);  // pieces that differ end up alike
    CInstance* zone = Instance_Find(c.trigger);
    auto enter = [&] {
        PlacePlayer(Get(zone, "x") + 16, Get(zone, "y") + 8);
        ASSERT_FALSE(Step(5)) << Console();
    };
    auto leave = [&] {
        PlacePlayer(1100, 600);
        ASSERT_FALSE(Step(1)) << Console();
    };
    const double depth = Builtin(obj::velmari, BV_depth);
    EXPECT_EQ(Get(Nth(c.piece, 0), "depth"), depth + 1) << "the room starts them behind";
    const double expected[] = {c.front, c.behind, c.front};
    for (double look : expected) {
        enter();
        for (int n = 0; n < Count(c.piece); ++n) {
            EXPECT_EQ(Get(Nth(c.piece, n), "sprite_index"), look);
            EXPECT_EQ(Get(Nth(c.piece, n), "depth"), depth + (look == c.behind ? 1 : -1));
        }
        leave();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PieceFlip,
                         ::testing::Values(FlipCase{"Platform", obj::trigger_aPlatform, obj::apartPlatform, 283, 282},
                                           FlipCase{"Stair", obj::trigger_aStair, obj::apartStair, 280, 281}),
                         [](const ::testing::TestParamInfo<FlipCase>& info) { return std::string(info.param.name); });

// The walls' trigger: each entry toggles the nearest solid between 5.0625 and 6 tall and shuttles
// the solid at y 721 between x 128 and x 0.
TEST_F(WalkThrough, TheWallTriggerTogglesTheWallAndShuttlesTheSolid) {
    DrawNoPixels();
    StartIn(kApartment01, 1100, 600);
    CInstance* zone = Instance_Find(obj::trigger_aSolids);
    ASSERT_NE(zone, nullptr);
    CInstance* wall = Instance_FindById(static_cast<int32_t>(
        Call("instance_nearest", {Real(Get(zone, "x") + 1), Real(Get(zone, "y")), Real(obj::object_solid)})));
    CInstance* shuttle = Instance_FindById(
        static_cast<int32_t>(Call("instance_position", {Real(128), Real(721), Real(obj::object_solid)})));
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(shuttle, nullptr);
    ASSERT_NE(wall, shuttle);
    const struct { double scale, shuttleX; } entries[] = {{5.0625, 0}, {6, 128}, {5.0625, 0}};
    for (const auto& e : entries) {
        PlacePlayer(Get(zone, "x") + 16, Get(zone, "y") + 8);
        ASSERT_FALSE(Step(3)) << Console();
        EXPECT_EQ(Get(wall, "image_yscale"), e.scale);
        EXPECT_EQ(Get(shuttle, "x"), e.shuttleX);
        PlacePlayer(1100, 600);
        ASSERT_FALSE(Step(1)) << Console();
    }
}

// The apartment door leaves at once: no departure picture, the player at the door's target, and
// the upper floor opens without the arrival fade.
TEST_F(WalkThrough, TheApartmentDoorLeavesWithoutAFade) {
    DrawNoPixels();
    StartIn(kApartment01, 1100, 600);
    CInstance* door = Instance_Find(obj::apartDoor);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(Var(door, VAR_targetroom), kApartmentUpper);
    PlacePlayer(Get(door, "x") + 16, Get(door, "y") + 16);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Room(), kApartmentUpper);
    EXPECT_EQ(Global(VAR_lastX), 110) << "the player's room end wrote its own, target, position";
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 110);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 640);
    EXPECT_EQ(Count(obj::object_SecondFade), 0);
    EXPECT_EQ(Global(VAR_still), 0);
}

// ---- puddles and the grass rustle ---------------------------------------------------------------

// A puddle under the player splashes on every step while the footstep (50) plays and the literal
// door's sound (1) does not.
TEST_F(WalkThrough, PuddlesSplashOnlyWithTheFootstep) {
    DrawNoPixels();
    StartIn(kBetonHallway3, 1100, 600);
    CInstance* puddle = Instance_Find(obj::betonPuddle1);
    ASSERT_NE(puddle, nullptr);
    const struct {
        const char* name;
        bool footstep, door, over;
        int splashes;
    } rows[] = {{"walking over it", true, false, true, 3},
                {"standing with the footstep over", false, false, true, 0},
                {"the door's sound playing", true, true, true, 0},
                {"walking beside it", true, false, false, 0}};
    for (const auto& row : rows) {
        Call("audio_stop_all", {});
        PlacePlayer(row.over ? Get(puddle, "x") + 20 : 1100, 600);
        for (int step = 0; step < 3; ++step) {
            if (row.footstep && !Sounding(50)) Call("audio_play_sound", {Real(50), Real(100), Real(1)});
            if (row.door && !Sounding(1)) Call("audio_play_sound", {Real(1), Real(100), Real(1)});
            ASSERT_FALSE(Step(1)) << Console();
        }
        EXPECT_EQ(Splashes(), row.splashes) << row.name;
    }
}

// The rustle follows the second footstep (51) anywhere in the room, one voice at a time.
TEST_F(WalkThrough, TheGrassRustlesWithTheFootstep) {
    DrawNoPixels();
    StartIn(kBetonHallway3, 1100, 600);
    Call("audio_stop_all", {});
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Sounding(98), 0);
    Call("audio_play_sound", {Real(51), Real(100), Real(1)});
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Sounding(98), 1);
}

// ---- tall grass ---------------------------------------------------------------------------------

// Inside the entry zone the player is hidden and the rustle plays once however long it stays; the
// exit strip shows it again and re-arms the rustle; a room's end shows it whatever the state.
TEST_F(WalkThrough, TallGrassHidesThePlayerUntilItLeaves) {
    DrawNoPixels();
    StartIn(kBetonHallway3, 300, 600);
    CInstance* entry = Instance_Find(obj::grassControllerCollision);
    CInstance* exit = Instance_Find(obj::grassControllerOther);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(Get(Instance_Find(obj::grassShade), "visible"), 0);
    auto inside = [&] { PlacePlayer(Get(entry, "x") + 48, 600); };
    Set(Player(), "sprite_index", 8);  // an ability form's sprite
    firstgame::Global(VAR_action) = Real(4);
    inside();
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Builtin(obj::velmari, BV_visible), 0);
    EXPECT_EQ(Get(Instance_Find(obj::grassShade), "visible"), 1);
    EXPECT_EQ(Var(obj::grassController, VAR_doDraw), 1);
    EXPECT_EQ(Global(VAR_action), 0) << "the normal form inside";
    EXPECT_EQ(Sounding(59), 1);
    Call("audio_stop_sound", {Real(59)});
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(Sounding(59), 0) << "once per entry";
    EXPECT_EQ(Get(Instance_Find(obj::grassShade), "y"), 604);

    PlacePlayer(Get(exit, "x") + 8, 600);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Builtin(obj::velmari, BV_visible), 1);
    EXPECT_EQ(Var(obj::grassController, VAR_doDraw), 0);
    EXPECT_EQ(Var(obj::grassControllerCollision, VAR_collisionDone), 0);
    inside();
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Sounding(59), 1) << "a new entry rustles again";

    EXPECT_EQ(Builtin(obj::velmari, BV_visible), 0);
    GotoRoom(kCityEntrance);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Builtin(obj::velmari, BV_visible), 1) << "the room's end shows the player";
}

// The controller draws the 20 x 19 top-left part of the player's frame where the frame's corner
// stands, (px - 10, py - 8): on screen, exactly the upper rows of the player's own picture.
TEST_F(WalkThrough, TheGrassControllerDrawsTheUpperPartOfThePlayer) {
    StartInDrawingOnlyUpTo(kBetonHallway3, 300, 600, {156}, kPictureWarmUp);  // the screen read at frames 154 to 156
    Set(Player(), "image_speed", 0);
    Set(Player(), "image_index", 1);
    ASSERT_FALSE(Step(1)) << Console();
    const double camera = Global(VAR_cam);
    const double vx = Call("camera_get_view_x", {Real(camera)}), vy = Call("camera_get_view_y", {Real(camera)});
    int width = 0, height = 0;
    const std::vector<uint8_t> whole = Screen(width, height);
    Set(Player(), "visible", 0);
    ASSERT_FALSE(Step(1)) << Console();
    const std::vector<uint8_t> none = Screen(width, height);
    SetSlotOn(obj::grassController, VAR_doDraw, Real(1));
    ASSERT_FALSE(Step(1)) << Console();
    const std::vector<uint8_t> part = Screen(width, height);
    ASSERT_FALSE(whole.empty() || none.empty() || part.empty());
    ASSERT_EQ(Call("camera_get_view_x", {Real(camera)}), vx);
    // The view is zoomed: room pixels map to sx x sy screen pixels.
    const double sx = width / Call("camera_get_view_width", {Real(camera)});
    const double sy = height / Call("camera_get_view_height", {Real(camera)});
    const double left = (300 - 10 - vx) * sx, top = (600 - 8 - vy) * sy;
    const double right = left + 20 * sx, partBottom = top + 19 * sy, bottom = top + 32 * sy;
    auto pixel = [&](const std::vector<uint8_t>& screen, int x, int y) {
        const uint8_t* p = &screen[(size_t(y) * width + x) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    };
    int playerPixels = 0, partPixels = 0, drawnBelow = 0, drawnBeside = 0;
    for (int y = int(top) - 8; y < int(bottom) + 8; ++y) {
        for (int x = int(left) - 8; x < int(right) + 8; ++x) {
            if (std::abs(y - partBottom) < 2 || std::abs(x - left) < 2 || std::abs(x - right) < 2 ||
                std::abs(y - top) < 2) {
                continue;  // the edges, where a scaled pixel may fall either way
            }
            const bool player = pixel(whole, x, y) != pixel(none, x, y);
            const bool drawn = pixel(part, x, y) != pixel(none, x, y);
            const bool inside = x > left && x < right && y > top && y < partBottom;
            playerPixels += player;
            if (inside) {
                partPixels += drawn;
                EXPECT_EQ(pixel(part, x, y), pixel(whole, x, y)) << x - left << ", " << y - top;
            } else if (y > partBottom) {
                drawnBelow += drawn;
            } else {
                drawnBeside += drawn;
            }
        }
    }
    // The figure covers about half of its frame.
    EXPECT_GT(playerPixels, 20 * 32 * 10 / 2) << "the player's own picture";
    EXPECT_GT(partPixels, 20 * 19 * 10 / 2);
    EXPECT_EQ(drawnBelow, 0) << "the lower body stays hidden";
    EXPECT_EQ(drawnBeside, 0);
}

// ---- the rooms on the way into the city ----------------------------------------------------------

// The rain-moon, apartment and roof rooms make the rain heavy; the rooms before them keep it.
TEST_F(WalkThrough, TheCityRoomsSetTheRain) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    const struct {
        int room;
        double seed;
    } rows[] = {{47, 0}, {kCityEntrance, 0}, {51, 2}, {52, 2}, {58, 2}, {60, 2}};
    for (const auto& row : rows) {
        firstgame::Global(VAR_rainSeed) = Real(0);
        GoAndSettle(row.room, 400, 600);
        EXPECT_EQ(Global(VAR_rainSeed), row.seed) << "room " << row.room;
    }
}

// Coming out of the apartment house with the muffled rain loop playing stops it and puts its pitch
// back; a loop at full pitch plays on. The lights' layers are halved, the misspelt one found nowhere.
TEST_F(WalkThrough, TheRainMoonHallwayTakesTheMuffledRainOut) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    const struct {
        double pitch;
        int playingAfter;
    } rows[] = {{0.3, 0}, {1, 1}};
    for (const auto& row : rows) {
        GoAndSettle(kCityEntrance, 400, 600);
        Call("audio_play_sound", {Real(49), Real(100), Real(1)});
        Call("audio_sound_pitch", {Real(49), Real(row.pitch)});
        GoAndSettle(kRainMoonHallway, 400, 600);
        EXPECT_EQ(Sounding(49), row.playingAfter) << row.pitch;
        EXPECT_NEAR(Call("audio_sound_get_pitch", {Real(49)}), 1, 1e-5);
        Call("audio_stop_sound", {Real(49)});
    }
    for (const char* layer : {"lights", "lightsDeeper", "fogLight", "fogLightLower"}) {
        const double element = Call("layer_background_get_id", {Text(layer)});
        EXPECT_EQ(Call("layer_background_get_xscale", {Real(element)}), 0.5) << layer;
    }
    EXPECT_EQ(Call("layer_get_id", {Text("ligthsMiddle")}), -1) << "the code's spelling names no layer";
    const double middle = Call("layer_background_get_id", {Text("lightsMiddle")});
    EXPECT_EQ(Call("layer_background_get_xscale", {Real(middle)}), 1) << "the parallax's layer keeps its size";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// Two apartment rooms open without the arrival fade; the two pieces' rooms give their pieces the
// look behind the player.
TEST_F(WalkThrough, TheApartmentRoomsFadesAndPieces) {
    DrawNoPixels();
    StartIn(47, 400, 600);
    const struct {
        int room;
        bool fade;
    } rows[] = {
        {kApartment01, true}, {kApartmentReturn, false}, {kApartmentUpper, false}, {kApartmentUpperReturn, true}};
    for (const auto& row : rows) {
        PlacePlayer(1100, 600);
        GotoRoom(row.room);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Count(obj::object_SecondFade), row.fade ? 1 : 0) << "room " << row.room;
        if (row.room == kApartmentUpper || row.room == kApartmentUpperReturn) {
            for (int n = 0; n < 2; ++n) EXPECT_EQ(Get(Nth(obj::apartPlatform, n), "sprite_index"), 282);
            for (int n = 0; n < 3; ++n) EXPECT_EQ(Get(Nth(obj::apartStair, n), "sprite_index"), 281);
        }
        ASSERT_FALSE(Step(150)) << Console();
    }
}

}  // namespace
