// test-runs: parts
// Triggers the player meets by walking or examining: the story triggers, the fountain and the
// underground holes, the single-purpose triggers, and the random corridor.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr int kUnderGroundHallway1 = 21, kUnderGroundHallway2 = 22;
constexpr int kBetonHallway1 = 47, kRainMoonEntrance = 51, kApartmentRoom01 = 58;
constexpr int kRobotRestaurant = 72;

class Triggers : public FirstWorldTest {
protected:
    // Voices of a sound that play and are not being stopped.
    static int Sounding(int sound) {
        int n = 0;
        for (const auto& voice : g_Audio.voices) {
            if (voice && voice->soundId == sound && voice->stopCount == 0 && Audio_VoiceIsPlaying(voice.get())) ++n;
        }
        return n;
    }
    static double PlaySound(double sound) { return Call("audio_play_sound", {Real(sound), Real(100), Real(0)}); }
    static int Instances(int object) { return Instance_Number(object); }
    static CInstance* Nth(int object, int n) {
        return Instance_FindById(static_cast<int32_t>(Call("instance_find", {Real(object), Real(n)})));
    }
};

// ---- the random corridor ------------------------------------------------------------------------

struct CorridorCase {
    const char* name;
    double x, y;
};

class Corridor : public Triggers, public ::testing::WithParamInterface<CorridorCase> {};

// A 640 x 480 room gets 1200 blocks; the walk removes at most 100 and, once it has moved, stays
// inside [16, 608] x [16, 448].
TEST_P(Corridor, FillsTheRoomAndCarvesAtMostAHundredCells) {
    DrawNoPixels();
    const CorridorCase& c = GetParam();
    StartIn(kBetonHallway1, 300, 300);
    Room_Current()->width = 640;
    Room_Current()->height = 480;
    // The hallway's walls go first: the count is of the generator's blocks alone.
    Call("instance_destroy", {Real(obj::object_solid)});
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Instances(obj::object_solid), 0);
    for (int seed = 1; seed <= 3; ++seed) {
        Call("random_set_seed", {Real(seed)});
        const int before = Instances(obj::object_solid);
        CInstance* generator = Make(obj::randomGen, c.x, c.y);
        ASSERT_NE(generator, nullptr) << Console();
        const int made = Instances(obj::object_solid) - before;
        EXPECT_GE(made, 1200 - 100) << "seed " << seed;
        EXPECT_LT(made, 1200) << "the starting cell is always cleared";
        EXPECT_GE(Get(generator, "x"), 16);
        EXPECT_LE(Get(generator, "x"), 640 - 32);
        EXPECT_GE(Get(generator, "y"), 16);
        EXPECT_LE(Get(generator, "y"), 480 - 32);
        Call("instance_destroy", {Real(obj::object_solid)});
        Call("instance_destroy", {Real(obj::randomGen)});
        ASSERT_FALSE(Step(1)) << Console();
    }
    // Every block stands on the 16-pixel grid.
    Make(obj::randomGen, c.x, c.y);
    for (int n = 0; n < Instances(obj::object_solid); ++n) {
        CInstance* block = Nth(obj::object_solid, n);
        ASSERT_EQ(std::fmod(Get(block, "x"), 16), 0);
        ASSERT_EQ(std::fmod(Get(block, "y"), 16), 0);
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

INSTANTIATE_TEST_SUITE_P(Cases, Corridor,
                         ::testing::Values(CorridorCase{"InTheMiddle", 320, 240}, CorridorCase{"AtTheCorner", 0, 0},
                                           CorridorCase{"OffTheGrid", 200, 136}),
                         [](const ::testing::TestParamInfo<CorridorCase>& info) {
                             return std::string(info.param.name);
                         });

// The generator's corridor is one cell wide, narrower than the side-view player: a room that held
// it would hold the arriving player fast. The dead-end room holds none, and the player who arrives
// there from the hallway walks every way.
TEST_F(Triggers, TheDeadEndRoomLetsTheArrivingPlayerWalk) {
    DrawNoPixels();
    StartIn(54, 1017, 374);
    EXPECT_EQ(Instances(obj::randomGen), 0);
    struct Walk {
        int key;
        double dx, dy;
    };
    for (const Walk& walk : {Walk{37, -1, 0}, Walk{38, 0, -1}, Walk{40, 0, 1}}) {
        PlacePlayer(1017, 374);
        const double steps = 30;
        KeyDown(walk.key);
        ASSERT_FALSE(Step(static_cast<int>(steps))) << Console();
        KeyUp(walk.key);
        EXPECT_EQ(Get(Player(), "x"), 1017 + walk.dx * steps) << "key " << walk.key;
        EXPECT_EQ(Get(Player(), "y"), 374 + walk.dy * steps) << "key " << walk.key;
    }
}

// ---- story triggers ------------------------------------------------------------------------------

// Examining the clock stops the clock world's track, plays the clock's sound and shows the pictures
// for 240 steps; nothing advances the picture's frame, so it stays on the first.
TEST_F(Triggers, TheClockShowsItsPicturesFor240Steps) {
    DrawNoPixels();
    StartIn(kClockWorld, 640, 600);
    ASSERT_EQ(Count(obj::trigger_clockMus), 1);
    GoAndSettle(kBetonHallway1, 300, 300);  // a room whose own music keeps out of the way
    CInstance* clock = Make(obj::trigger_clockMus, 600, 600);
    PlaySound(7);
    Collide(clock, obj::object_check);
    EXPECT_EQ(Var(clock, VAR_transition_play), 1);
    for (int step = 1; step <= 240; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        if (step == 1) {
            EXPECT_EQ(Sounding(7), 0);
            EXPECT_EQ(Sounding(62), 1);
        }
        if (step < 240) ASSERT_EQ(Var(clock, VAR_transition_play), 1) << "step " << step;
        ASSERT_EQ(Var(clock, VAR_transition_frame), 0);
    }
    EXPECT_EQ(Var(clock, VAR_transition_play), 0);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The water wave: none while the player has never walked, then one effect on "Instances_water"
// for every step of the overlap.
TEST_F(Triggers, TheWaterWaveMakesOneWaveAStepOnceThePlayerHasWalked) {
    DrawNoPixels();
    StartIn(kApartmentRoom01, 1100, 600);
    CInstance* wave = Instance_Find(obj::trigger_waterwave);
    ASSERT_NE(wave, nullptr);
    Set(Player(), "image_speed", 0);
    PlacePlayer(Get(wave, "x") + 8, Get(wave, "y") + 8);
    const int before = Count(obj::effect_waterwave);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Count(obj::effect_waterwave), before);
    Set(Player(), "image_speed", 2);
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_EQ(Count(obj::effect_waterwave), before + 1);
    CInstance* made = Nth(obj::effect_waterwave, Count(obj::effect_waterwave) - 1);
    EXPECT_EQ(Get(made, "layer"), Call("layer_get_id", {Text("Instances_water")}));
    EXPECT_EQ(Get(made, "x"), Get(wave, "x"));
}

// The test trigger sets the vertical speed of "Backrounds_1" from the arrows; no key at all sets 5.
TEST_F(Triggers, TheTestTriggerSetsTheLayerSpeedFromTheArrows) {
    DrawNoPixels();
    StartIn(kFountainRoom, 977, 575);
    const struct {
        std::vector<int> keys;
        double speed;
    } rows[] = {{{}, 5}, {{40}, 0}, {{38}, 7.5}, {{38, 40}, 7.5}, {{65}, 7.5}};
    const double layer = Call("layer_get_id", {Text("Backrounds_1")});
    ASSERT_GE(layer, 0);
    for (const auto& row : rows) {
        for (int key : row.keys) KeyDown(key);
        ASSERT_FALSE(Step(1)) << Console();
        for (int key : row.keys) KeyUp(key);
        EXPECT_EQ(Call("layer_get_vspeed", {Real(layer)}), row.speed) << row.keys.size() << " keys";
    }
}

// Each cat purrs once, whatever is examined later: the re-arming waits for the purr's sound to
// stop existing, which it never does.
TEST_F(Triggers, EachCatPurrsOnce) {
    DrawNoPixels();
    StartIn(kApartmentRoom01, 1100, 600);
    CInstance* first = Instance_Find(obj::trigger_catPurr);
    CInstance* second = Make(obj::trigger_catPurr, 900, 600);
    for (CInstance* cat : {first, second}) {
        for (int press = 0; press < 2; ++press) {
            Collide(cat, obj::object_check);
            ASSERT_FALSE(Step(1)) << Console();
        }
        Call("audio_stop_sound", {Real(5)});
        Collide(cat, obj::object_check);
        ASSERT_FALSE(Step(2)) << Console();
        EXPECT_EQ(Sounding(5), 0) << "no second purr";
        EXPECT_EQ(Var(cat, VAR_canPlaySound), 0);
    }
}

// The stair lifts the player one pixel on the first step of each contact, and plays its step only
// when no copy of it plays.
TEST_F(Triggers, TheStairLiftsOncePerContact) {
    DrawNoPixels();
    StartIn(55, 1100, 600);
    CInstance* stair = Instance_Find(obj::trigger_stair);
    ASSERT_NE(stair, nullptr);
    PlacePlayer(Get(stair, "x") + 16, Get(stair, "y") + 8);
    const double y = Builtin(obj::velmari, BV_y);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Builtin(obj::velmari, BV_y), y - 1);
    EXPECT_EQ(Sounding(78), 1);
    ASSERT_FALSE(Step(5)) << Console();
    EXPECT_EQ(Builtin(obj::velmari, BV_y), y - 1) << "standing on it lifts no more";
    PlacePlayer(1100, 600);
    ASSERT_FALSE(Step(1)) << Console();
    PlacePlayer(Get(stair, "x") + 16, Get(stair, "y") + 8);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Builtin(obj::velmari, BV_y), y - 1) << "a new contact lifts again";
    EXPECT_EQ(Sounding(78), 1);
}

// ---- the fountain and the holes ----------------------------------------------------------------

// Examining the fountain places a solid under the player; a press within nine steps ends the scene
// and takes the solid away. The figure walks its path back and forth.
TEST_F(Triggers, TheFountainHoldsThePlayerWithASolid) {
    DrawNoPixels();
    StartIn(kFountainRoom, 977, 575);
    CInstance* fountain = Instance_Find(obj::fountainTrigger);
    ASSERT_NE(fountain, nullptr);
    ASSERT_FALSE(Step(10)) << Console();
    PlacePlayer(Get(fountain, "x") + 8, Get(fountain, "y") + 8);
    CInstance* probe = Instance_Find(obj::object_check);
    auto press = [&] {
        Set(probe, "x", Get(fountain, "x") + 8);
        Set(probe, "y", Get(fountain, "y") + 8);
        Set(probe, "sprite_index", 508);
        Set(probe, "mask_index", 508);
        Instance_PerformEvent(fountain, fountain, EVENT_STEP, 0);
        Set(probe, "sprite_index", -4);
        Set(probe, "mask_index", -4);
    };
    const int walls = Count(obj::object_solid);
    press();
    EXPECT_EQ(Var(fountain, VAR_eventIsPlaying), 1);
    ASSERT_EQ(Count(obj::object_solid), walls + 1) << "one solid besides the room's walls";
    const double made = Call("instance_position", {Real(Builtin(obj::velmari, BV_x)), Real(Builtin(obj::velmari, BV_y)),
                                                   Real(obj::object_solid)});
    EXPECT_GE(made, 0) << "the new solid stands under the player";
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(fountain, "visible"), 1);
    press();
    EXPECT_EQ(Var(fountain, VAR_eventIsPlaying), 0);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Count(obj::object_solid), walls) << "the room's walls stay";
    EXPECT_EQ(Get(fountain, "visible"), 0);

    CInstance* figure = Instance_Find(obj::fountainObject);
    EXPECT_EQ(Get(figure, "path_index"), 11);
    double lowest = 1e9, highest = -1e9;
    for (int step = 0; step < 200; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        lowest = std::min(lowest, Get(figure, "path_position"));
        highest = std::max(highest, Get(figure, "path_position"));
    }
    EXPECT_EQ(Get(figure, "path_index"), 11) << "still on its path";
    EXPECT_LT(lowest, 0.1);
    EXPECT_GT(highest, 0.9);
}

// Every hole in the underground hallway has its picture; examining one shows it at 0.25 sub-image a
// step with sound 69, and the room stays.
TEST_F(Triggers, AHoleShowsItsPictureWithoutLeavingTheRoom) {
    DrawNoPixels();
    StartIn(kUnderGroundHallway2, 1100, 600);
    ASSERT_EQ(Count(obj::underGroundHole), 5);
    std::vector<double> pictures;
    for (int n = 0; n < 5; ++n) pictures.push_back(Var(Nth(obj::underGroundHole, n), VAR_picture));
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(pictures, (std::vector<double>{414, 415, 416, 417, 418}));
    CInstance* hole = Nth(obj::underGroundHole, 0);
    Collide(hole, obj::object_check);
    const double picture = Var(hole, VAR_picture);
    EXPECT_EQ(Var(hole, VAR_transition_sprite), picture);
    const double last = Call("sprite_get_number", {Real(picture)}) - 1;
    ASSERT_GT(last, 0);
    EXPECT_EQ(Var(hole, VAR_transition_length), last);
    EXPECT_EQ(Global(VAR_doTransitionPlay), 1);
    EXPECT_EQ(Global(VAR_still), 0);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Var(hole, VAR_transition_frame), 0.25);
    EXPECT_EQ(Sounding(69), 1);
    ASSERT_FALSE(Step(static_cast<int>(last * 4) - 1)) << Console();
    EXPECT_EQ(Var(hole, VAR_transition_play), 0);
    EXPECT_EQ(Var(hole, VAR_transition_frame), 0);
    ASSERT_FALSE(Step(30)) << Console();
    EXPECT_EQ(Room(), kUnderGroundHallway2);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// ---- single-purpose triggers --------------------------------------------------------------------

struct TearCase {
    const char* name;
    int room, trigger, target;
};

class TearTrigger : public Triggers, public ::testing::WithParamInterface<TearCase> {};

// Five tears at y 575, the examine sound (not a second one while it plays), then the closed room.
TEST_P(TearTrigger, BurstsFiveTearsAndGoesToItsRoom) {
    DrawNoPixels();
    const TearCase& c = GetParam();
    StartIn(c.room, 1100, 600);
    CInstance* trigger = Instance_Find(c.trigger);
    ASSERT_NE(trigger, nullptr);
    const double system = Global(VAR_tearSystem);
    const double before = Call("part_particles_count", {Real(system)});
    PlaySound(85);
    Collide(trigger, obj::object_check);
    EXPECT_EQ(Call("part_particles_count", {Real(system)}), before + 5);
    EXPECT_EQ(Sounding(85), 1) << "no second voice";
    EXPECT_EQ(Builtin(obj::object_check, BV_mask_index), -4);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Room(), c.target);
}

INSTANTIATE_TEST_SUITE_P(Cases, TearTrigger,
                         ::testing::Values(TearCase{"Tear", kUnderGroundHallway1, obj::trigger_tear, 19},
                                           TearCase{"TearNormal", kUnderGroundBeginning, obj::trigger_tearNormal, 29}),
                         [](const ::testing::TestParamInfo<TearCase>& info) { return std::string(info.param.name); });

// Touching the moon drop sends the player along path 12 and the trigger 1000 px aside for 25 steps.
TEST_F(Triggers, TheMoonDropCarriesThePlayerAndStepsAside) {
    DrawNoPixels();
    StartIn(kRainMoonEntrance, 1100, 600);
    CInstance* drop = Instance_Find(obj::moonDropTrigger);
    ASSERT_NE(drop, nullptr);
    const double x = Get(drop, "x");
    PlacePlayer(x + 8, Get(drop, "y") + 8);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(Player(), "path_index"), 12);
    EXPECT_EQ(Get(drop, "x"), x - 1000);
    EXPECT_EQ(Sounding(60), 1);
    ASSERT_FALSE(Step(24)) << Console();
    EXPECT_EQ(Get(drop, "x"), x - 1000);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Get(drop, "x"), x);
}

// The fountain room's pin puts the player on its spot, then removes itself.
TEST_F(Triggers, ThePinPutsThePlayerOnItsSpotAndGoes) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    PlacePlayer(300, 300);
    GotoRoom(kFountainRoom);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 977);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 575);
    EXPECT_EQ(Count(obj::hallway2antibug), 0);
}

// The restaurant's guard changes nothing while no ability is selected; with one, its next step
// closes the inventory screen and shows view 0 instead of view 1.
TEST_F(Triggers, TheRestaurantGuardClosesTheInventoryWhileAnAbilityIsSelected) {
    DrawNoPixels();
    StartIn(kRobotRestaurant, 1100, 600);
    ASSERT_EQ(Count(obj::restaurantWatch), 1);
    for (int object : {obj::objInventoryGUI, obj::objInventoryButton, obj::objInvBlack}) Make(object, 10, 10);
    Call("view_set_visible", {Real(1), Real(1)});
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Count(obj::objInventoryGUI), 1);
    firstgame::Global(VAR_action) = Real(2);
    ASSERT_FALSE(Step(1)) << Console();
    for (int object : {obj::objInventoryGUI, obj::objInventoryButton, obj::objInvBlack}) EXPECT_EQ(Count(object), 0);
    EXPECT_EQ(Call("view_get_visible", {Real(1)}), 0);
    EXPECT_EQ(Call("view_get_visible", {Real(0)}), 1);
}

// The blinking object shows itself in every other frame, starting with its first step.
TEST_F(Triggers, TheBlinkingObjectAlternatesEveryStep) {
    DrawNoPixels();
    StartIn(50, 1100, 600);
    CInstance* blink = Make(obj::booleanTest, 500, 500);
    Set(blink, "visible", 0);
    for (int step = 0; step < 6; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Get(blink, "visible"), step % 2 == 0 ? 1 : 0) << "step " << step;
    }
}

// The effect remover undoes an ability form and removes dash objects even with no form on.
TEST_F(Triggers, TheEffectRemoverUndoesFormsAndDashes) {
    DrawNoPixels();
    StartIn(54, 1017, 374);
    ASSERT_EQ(Count(obj::effectRemover), 1);
    Make(obj::dashObject, 500, 500);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Count(obj::dashObject), 0);
    firstgame::Global(VAR_action) = Real(4);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Global(VAR_action), 0);
}

// ---- placement ----------------------------------------------------------------------------------

// Every trigger and walk-through object stands in some room of the game or is named with the reason
// no room holds it, and a room that holds one of the tall grass's four objects holds all four.
TEST(TriggerPlacement, EveryTriggerStandsSomewhereAndTheGrassComesWhole) {
    std::map<std::string, std::set<std::string>> rooms;  // object -> rooms
#define FIRST_PLACED(room, object, x, y) rooms[#object].insert(#room);
#define FIRST_INSTANCE(room, n, object, x, y) rooms[#object].insert(#room);
#define FIRST_UNPLACED(object, reason) rooms[#object].insert("(no room: " reason ")");
#include "games/first/FirstGame.def"
    for (const char* object : {"testTrigger",
                               "trigger_stair",
                               "trigger_waterwave",
                               "trigger_headShake",
                               "trigger_chair",
                               "underGroundHole",
                               "trigger_clockMus",
                               "effectRemover",
                               "trigger_catPurr",
                               "fountainTrigger",
                               "fountainObject",
                               "fountainBackgroundObject",
                               "trigger_tear",
                               "trigger_tearNormal",
                               "moonDropTrigger",
                               "hallway2antibug",
                               "restaurantWatch",
                               "booleanTest",
                               "randomGen",
                               "apartPlatform",
                               "trigger_aPlatform",
                               "trigger_aStair",
                               "trigger_aSolids",
                               "apartStair",
                               "apartDoor",
                               "cubePuddle",
                               "posterPuddle",
                               "posterPuddle1",
                               "posterPuddle2",
                               "betonPuddle1",
                               "betonPuddle2",
                               "grassWalk",
                               "grassController",
                               "grassControllerCollision",
                               "grassControllerOther",
                               "grassShade"}) {
        EXPECT_FALSE(rooms[object].empty()) << object << " stands in no room";
    }
    const std::set<std::string>& grassRooms = rooms["grassControllerCollision"];
    for (const char* part : {"grassController", "grassControllerOther", "grassShade"}) {
        EXPECT_EQ(rooms[part], grassRooms) << part;
    }
}

}  // namespace
