// test-runs: parts
// The creation code of the title, menu and home rooms and of the city east and sewer rooms, and the
// objects that control music and ambience.
#include <gtest/gtest.h>

#include "Files/DataStructures/DsGrid.h"
#include "Files/Sound/Audio_Main.h"
#include "games/first/player/Inventory.h"
#include "games/first/testing/FirstGameFixture.h"
#include "tests/support/BuiltinCall.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

class Rooms : public FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(3)) << Console();
        ASSERT_EQ(Room(), 1);
    }
    void Enter(int room, int steps = 2) {
        GotoRoom(room);
        ASSERT_FALSE(Step(steps)) << Console();
        ASSERT_EQ(Room(), room);
    }
    int Voices(int sound) {
        int n = 0;
        for (const auto& voice : g_Audio.voices)
            if (voice && voice->soundId == sound && Audio_VoiceIsPlaying(voice.get())) ++n;
        return n;
    }
    double Pitch(int sound) { return ScriptValue_ToReal(CallBuiltin("audio_sound_get_pitch", {Real(sound)})); }
    // The n-th placed instance with creation code of the current room: its object's instances in
    // placement order.
    CInstance* Nth(int object, int n) {
        Local id = CallBuiltin("instance_find", {Real(object), Real(n)});
        return Instance_FindById(static_cast<int32_t>(ScriptValue_ToReal(id)));
    }
    double SlotOf(CInstance* instance, GameVariable variable) { return ScriptValue_ToReal(Slot(instance, variable)); }
    double BuiltinOf(CInstance* instance, firstgame::BuiltinVariable variable) {
        return ScriptValue_ToReal(GetBuiltin(instance, variable));
    }
    int32_t Grid() { return GridIndex(firstgame::Global(VAR_playerInventory)); }
    void AddRow(const char* name) {
        // The script keeps its counters in the caller's variables: the pause menu calls it here.
        Local caller = CallBuiltin("instance_find", {Real(obj::object_escMenu), Real(0)}), n = Text(name),
              amount = Text("");
        CInstance* self = Instance_FindById(static_cast<int32_t>(ScriptValue_ToReal(caller)));
        AddItem(self, self, n, amount, "about", 8, 6);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int row = 0; row < static_cast<int>(GridHeight(nullptr, nullptr, Real(Grid()))); ++row) {
            Local cell = GridCell(Grid(), 0, row);
            names.push_back(cell.IsString() && cell.str ? cell.str->text : "#");
        }
        return names;
    }
};

// The title room takes five units out of the inventory, clears four flags and keeps its music
// to one voice each.
TEST_F(Rooms, TheTitleRoomEmptiesFiveUnitsClearsTheFlagsAndStartsItsMusicOnce) {
    DrawNoPixels();
    EXPECT_EQ(Voices(9), 1);
    EXPECT_EQ(Voices(44), 1);
    // The selection was never set: the window has not been opened in this game.
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) AddRow(name);
    for (GameVariable flag : {VAR_gotTear, VAR_gotInk, VAR_gotLantern, VAR_gotDash, VAR_gotSoul})
        firstgame::Global(flag) = Real(1);
    Enter(5);
    Enter(1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"F"}));
    for (GameVariable flag : {VAR_gotTear, VAR_gotInk, VAR_gotLantern, VAR_gotSoul}) EXPECT_EQ(Global(flag), 0);
    EXPECT_EQ(Global(VAR_gotDash), 1);
    EXPECT_EQ(Voices(9), 1);
    EXPECT_EQ(Voices(44), 1);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 1056);
    EXPECT_EQ(Builtin(obj::object_escMenu, BV_visible), 0);
    CInstance* door = Nth(obj::object_door, 0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(SlotOf(door, VAR_targetroom), 3);
    EXPECT_EQ(SlotOf(door, VAR_targetX), 1088);
    EXPECT_EQ(SlotOf(door, VAR_targetY), 384);
}

// Items the game adds carry the empty text as their amount: quitting to the title with one must
// neither stop the game nor leave the item.
TEST_F(Rooms, QuittingToTheTitleWithAnItemLeavesAnEmptyInventory) {
    DrawNoPixels();
    Press(kEnter);  // New Game
    ASSERT_FALSE(Step(2)) << Console();
    ASSERT_EQ(Room(), 4);
    AddRow("Ink");
    ASSERT_FALSE(Step(150)) << Console();  // the arrival fade lets the player go
    Press(kEscape);
    ASSERT_FALSE(Step(2)) << Console();
    Press(kDown);
    ASSERT_FALSE(Step(2)) << Console();
    Press(kEnter);  // Quit Game
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Room(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"#"}));
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}

struct HomeCase {
    const char* name;
    double soul;
    int soundVoices;
    double y2, y3;  // -1: where it was placed
    bool fourVisible;
};

class Home : public Rooms, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(Home, TheSoulMovesTheEndingDoorAndShowsItsPartner) {
    DrawNoPixels();
    const HomeCase& c = GetParam();
    firstgame::Global(VAR_gotSoul) = Real(c.soul);
    Enter(4, 1);
    EXPECT_EQ(Voices(40), c.soundVoices);
    CInstance* two = Nth(obj::object_door, 1);
    CInstance* three = Nth(obj::element_biological, 0);
    CInstance* four = Nth(obj::element_biological, 1);
    ASSERT_TRUE(two && three && four);
    // Until the soul brings them down, the door and its partner wait above the ceiling.
    constexpr double kAboveTheCeiling = -64;
    EXPECT_EQ(BuiltinOf(two, BV_y), c.y2 < 0 ? kAboveTheCeiling : c.y2);
    EXPECT_EQ(BuiltinOf(three, BV_y), c.y3 < 0 ? kAboveTheCeiling : c.y3);
    EXPECT_EQ(BuiltinOf(four, BV_visible), c.fourVisible ? 1 : 0);
    EXPECT_EQ(SlotOf(two, VAR_targetroom), 100);
    EXPECT_EQ(SlotOf(two, VAR_targetY), -48);
    EXPECT_EQ(Global(VAR_IRL), 1);
    EXPECT_EQ(Global(VAR_komeroLastTime), 0);
    EXPECT_EQ(SlotOf(Nth(obj::obj_light_ctrl, 0), VAR_Blackness_Value), Global(VAR_time));
}

const HomeCase kHomeCases[] = {
    {"with_the_soul", 1, 1, 528, 555, true},
    {"without_the_soul", 0, 0, -1, -1, false},
    {"with_another_value", 2, 0, -1, -1, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Home, ::testing::ValuesIn(kHomeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rooms, TheHomeClearsTheSixteenEffectSystemsButNotTheSleet) {
    DrawNoPixels();
    const GameVariable cleared[] = {
        VAR_rainSystem,       VAR_heavyRainSystem,  VAR_tearSystem,       VAR_snowSystem,
        VAR_dreamSnowSystem,  VAR_inkSnowSystem,    VAR_steamSystem,      VAR_dustSystem,
        VAR_demonFlameSystem, VAR_menuSystem,       VAR_fireHeartSystem,  VAR_fireHeartPurpleSystem,
        VAR_blueHeartSystem,  VAR_flameSmokeSystem, VAR_flameSparkSystem, VAR_flameSparkBlueSystem};
    Local type = CallBuiltin("part_type_create", {});
    CallBuiltin("part_type_life", {Real(type.real), Real(100000), Real(100000)});
    auto fill = [&](GameVariable system) {
        Local id = firstgame::Global(system);
        CallBuiltin("part_particles_create", {Real(id.real), Real(10), Real(10), Real(type.real), Real(3)});
    };
    auto count = [&](GameVariable system) {
        Local id = firstgame::Global(system);
        return ScriptValue_ToReal(CallBuiltin("part_particles_count", {Real(id.real)}));
    };
    for (GameVariable system : cleared) fill(system);
    fill(VAR_sleetSystem);
    fill(VAR_sleetSystem1);
    Enter(4, 1);
    for (GameVariable system : cleared) EXPECT_EQ(count(system), 0) << system;
    EXPECT_GT(count(VAR_sleetSystem), 0);
    EXPECT_GT(count(VAR_sleetSystem1), 0);
}

TEST_F(Rooms, TheDreamsChancesAreRolledOnlyWhenComingFromTheRealHome) {
    DrawNoPixels();
    Enter(4);
    Enter(7);
    const double insect = Global(VAR_insect), dog = Global(VAR_dogEvent), rain = Global(VAR_rainSeed);
    EXPECT_EQ(Global(VAR_komeroLastTime), 1);
    std::set<double> rains;
    for (int i = 0; i < 3; ++i) {
        Enter(8);
        Enter(7);
        EXPECT_EQ(Global(VAR_insect), insect);
        EXPECT_EQ(Global(VAR_dogEvent), dog);
        EXPECT_EQ(Global(VAR_rainSeed), rain);
    }
    // Each night rolls again: over a few nights the rolls change and the rain is one of three kinds.
    std::set<double> insects;
    for (int night = 0; night < 12; ++night) {
        Enter(4);
        Enter(7);
        insects.insert(Global(VAR_insect));
        rains.insert(Global(VAR_rainSeed));
        EXPECT_GE(Global(VAR_insect), 0);
        EXPECT_LT(Global(VAR_insect), 100);
    }
    EXPECT_GT(insects.size(), 1u);
    for (double r : rains) EXPECT_TRUE(r == 0 || r == 1 || r == 2) << r;
}

TEST_F(Rooms, TheMenuRoomsHideThePauseMenuAndTheSaveRoomParksThePlayer) {
    DrawNoPixels();
    Enter(3);
    EXPECT_EQ(Builtin(obj::object_escMenu, BV_visible), 0);
    Enter(2);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), -20);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), -20);
    Enter(6);
    EXPECT_EQ(Global(VAR_IRL), 0);
    EXPECT_EQ(Voices(12), 1);
    Enter(5);
    Enter(6);
    EXPECT_EQ(Voices(12), 1);
}

// The cold store slows the player until a room with the speed normaliser is left.
TEST_F(Rooms, TheColdStorePlacesAndSlowsThePlayerUntilARoomPutsTheSpeedBack) {
    DrawNoPixels();
    Enter(73);
    EXPECT_EQ(Builtin(obj::velmari, BV_x), 422);
    EXPECT_EQ(Builtin(obj::velmari, BV_y), 389);
    EXPECT_EQ(Var(obj::velmari, VAR_myWalkSpeed), 0.25);
    EXPECT_EQ(Voices(29), 1);
    Enter(74);
    EXPECT_EQ(Var(obj::velmari, VAR_myWalkSpeed), 0.25);
    Enter(4);  // the home holds a walk-speed normaliser
    Enter(5);
    EXPECT_EQ(Var(obj::velmari, VAR_myWalkSpeed), 1);
}

// The cold store's cell, once the arrival fade has cleared: a pale floor with the player on it.
TEST_F(Rooms, TheColdStoreShowsItsFloorAndThePlayer) {
    DrawPixelsOnlyUpTo({}, 0);  // no pixels until the frames before the picture
    Enter(73);
    DrawPixelsOnlyUpTo({150}, kPictureWarmUp);
    ASSERT_FALSE(Step(150)) << Console();
    ExpectScreenMatches("cold_storage.png");
}

TEST_F(Rooms, TheSewersSetTheirPitchesAndBackAgainAddsAVoice) {
    DrawNoPixels();
    Enter(74);
    EXPECT_EQ(Pitch(43), 0.75);
    EXPECT_EQ(Voices(43), 1);
    Enter(75);
    EXPECT_EQ(Pitch(43), 2);
    EXPECT_EQ(Voices(43), 1);
    Enter(74);
    EXPECT_EQ(Pitch(43), 0.75);
    EXPECT_EQ(Voices(43), 2);
}

TEST_F(Rooms, TheBackAlleysDashPickUpAndTheirRain) {
    DrawNoPixels();
    Enter(81);
    CInstance* pickup = Nth(obj::objItemPickup, 0);
    ASSERT_NE(pickup, nullptr);
    Local name = Slot(pickup, VAR_myItemName), amount = Slot(pickup, VAR_myItemAmount),
          description = Slot(pickup, VAR_myItemDescription);
    EXPECT_STREQ(name.str->text, "Dash");
    EXPECT_TRUE(amount.IsString() && (!amount.str || !*amount.str->text));
    EXPECT_STREQ(description.str->text, "Cross long distances");
    EXPECT_EQ(SlotOf(pickup, VAR_myItemSprite), 19);
    EXPECT_EQ(SlotOf(pickup, VAR_myItemScript), 9);
    EXPECT_EQ(SlotOf(pickup, VAR_overWorldSprite), 513);
    EXPECT_EQ(Voices(58), 1);
    firstgame::Global(VAR_rainSeed) = Real(0);
    Enter(78, 6);  // a stopped sound fades out over a few steps
    EXPECT_EQ(Global(VAR_rainSeed), 2);
    EXPECT_EQ(Voices(58), 0);
    EXPECT_EQ(Voices(26), 1);
    Enter(84);  // sound 26 already plays: no second voice
    EXPECT_EQ(Voices(26), 1);
}

struct LightCase {
    int room;
    double value, colour;  // colour -1: not set
};

TEST_F(Rooms, EachRoomsLightControllerGetsItsDarkness) {
    DrawNoPixels();
    const LightCase cases[] = {{71, 0.99, 327680}, {74, 0.94, -1}, {75, 0.9, -1}, {77, 0.95, -1},
                               {78, 0.8, -1},      {79, 0.8, -1},  {80, 0.8, -1}, {81, 0.96, -1},
                               {82, 0.8, -1},      {83, 0.8, -1},  {84, 0.8, -1}};
    for (const LightCase& c : cases) {
        Enter(c.room, 1);
        CInstance* light = Nth(obj::obj_light_ctrl, 0);
        ASSERT_NE(light, nullptr) << c.room;
        EXPECT_EQ(SlotOf(light, VAR_Blackness_Value), c.value) << c.room;
        if (c.colour >= 0) EXPECT_EQ(SlotOf(light, VAR_color), c.colour) << c.room;
    }
}

// The crossings of the flooded district keep the player's lane both ways.
TEST_F(Rooms, TheFloodedDistrictsCrossingsKeepTheLane) {
    DrawNoPixels();
    const double lanes[] = {270, 360, 470, 575, 670};
    for (int room : {82, 83}) {
        Enter(room, 1);
        for (int lane = 0; lane < 5; ++lane) {
            CInstance* door = Nth(obj::object_door, lane + 1);
            ASSERT_NE(door, nullptr);
            EXPECT_EQ(SlotOf(door, VAR_targetroom), room == 82 ? 83 : 82);
            EXPECT_EQ(SlotOf(door, VAR_targetX), room == 82 ? 16 : 1985);
            EXPECT_EQ(SlotOf(door, VAR_targetY), lanes[lane]);
        }
    }
}

TEST_F(Rooms, MusicObjectsKeepTheirLoopsAndPutPitchesBack) {
    DrawNoPixels();
    // The home town's opening once, then its loop with one voice.
    CallBuiltin("instance_create_layer", {Real(0), Real(0), Text("Instances"), Real(obj::homeTownMusic)});
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Voices(41), 1);
    EXPECT_EQ(Voices(42), 0);
    int steps = 0;
    while (Voices(41) > 0 && steps < 600) {
        ASSERT_FALSE(Step(1)) << Console();
        ++steps;
    }
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Voices(42), 1);
    ASSERT_FALSE(Step(200)) << Console();
    EXPECT_EQ(Voices(42), 1);
    EXPECT_EQ(Voices(41), 0);

    // The apartment's rain with heavy rain outside.
    firstgame::Global(VAR_rainSeed) = Real(2);
    CallBuiltin("instance_create_layer", {Real(0), Real(0), Text("Instances"), Real(obj::apartRainSound)});
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Voices(49), 1);
    EXPECT_NEAR(Pitch(49), 0.3, 1e-6);

    // Pitches back to 1 at the room's end, played or not.
    for (int sound : {43, 44, 45, 46, 47}) CallBuiltin("audio_sound_pitch", {Real(sound), Real(0.5)});
    CallBuiltin("instance_create_layer", {Real(0), Real(0), Text("Instances"), Real(obj::pitchNormalise)});
    Enter(3);
    for (int sound : {43, 44, 45, 46, 47}) EXPECT_EQ(Pitch(sound), 1) << sound;
    EXPECT_EQ(ConsoleCount("ERROR"), 0) << Console();
}

}  // namespace
