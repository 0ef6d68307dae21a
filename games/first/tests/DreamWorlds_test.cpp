// test-runs: parts
// The dream worlds and the castle: every door of the game leads into its room, the pick-ups carry
// their texts, each room does what it should with the music, and the forest door pictures hold
// closed, open once and stay open.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "Files/Code/GameLink.h"
#include "games/first/testing/WorldFixture.h"
#include "games/first/tests/FirstGameTesting.h"

using namespace firstgame;

namespace {

constexpr int kInkForest = 12;

class DreamWorlds : public FirstWorldTest {
protected:
    static std::string Text(int object, GameVariable slot) {
        ScriptValue value = GetSlotOf(object, slot);
        std::string text = value.IsString() ? ScriptValue_GetCString(&value) : "<not a string>";
        ScriptValue_Free(&value);
        return text;
    }
    static double Pitch(int sound) { return Call("audio_sound_get_pitch", {Real(sound)}); }
    static void PlayLooping(int sound) { Call("audio_play_sound", {Real(sound), Real(100), Real(1)}); }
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
    // The room's first frames, before a sound played once has ended.
    void Enter(int room) {
        PlacePlayer(600, 300);
        GotoRoom(room);
        ASSERT_FALSE(Step(2)) << Console();
        ASSERT_EQ(Room(), room);
    }
    // The picture drawn: the whole part of the image index.
    static double Picture(CInstance* door) { return std::floor(Get(door, "image_index")); }
};

struct DreamRoomSize {
    int index, width, height;
};

// Every door the rooms' creation code sets up, in every room of the game: its arrival point lies
// inside the room it leads to. Two kinds of door put the player outside on purpose: those into the
// top-down field just left of its edge, and the one into the ending above the top.
TEST_F(DreamWorlds, EveryDoorsArrivalPointLiesInsideItsRoom) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    std::map<std::string, DreamRoomSize> rooms;
    std::vector<DreamRoomSize> byIndex;
    struct Door {
        std::string room;
        int number;
    };
    std::vector<Door> doors;
#define FIRST_ROOM(name, width, height)                               \
    rooms[#name] = {static_cast<int>(byIndex.size()), width, height}; \
    byIndex.push_back(rooms[#name]);
#define FIRST_INSTANCE(room, n, object, x, y) \
    if (std::string(#object).find("oor") != std::string::npos) doors.push_back({#room, n});
#include "games/first/FirstGame.def"
    CompiledGameLink link{};
    FirstGame_FillLinkRecord(&link);
    std::map<std::string, CompiledCode> functions;
    for (intptr_t i = 0; i < link.functionCount; ++i) {
        if (link.functions[i].kind == CompiledKind::Code) {
            functions[link.functions[i].name] = CompiledFunction_AsCode(&link.functions[i]);
        }
    }
    CInstance* probe = Make(obj::element_biological, 0, 0);
    int checked = 0;
    for (const Door& door : doors) {
        const std::string name = "zsl_RoomCC_" + door.room + "_" + std::to_string(door.number) + "_Create";
        ASSERT_TRUE(functions.count(name)) << name;
        Slot(probe, VAR_targetroom) = ScriptValue();
        functions[name](probe, probe);
        if (!Slot(probe, VAR_targetroom).IsNumber()) continue;  // a door picture, not a way
        const int target = static_cast<int>(Var(probe, VAR_targetroom));
        const double x = Var(probe, VAR_targetX), y = Var(probe, VAR_targetY);
        ASSERT_GE(target, 0) << name;
        ASSERT_LT(target, static_cast<int>(byIndex.size())) << name;
        const DreamRoomSize size = byIndex[target];
        ++checked;
        if ((target == 85 && x == -62) || (target == 100 && y == -48)) continue;
        EXPECT_TRUE(x >= 0 && x < size.width && y >= 0 && y < size.height)
            << name << " puts the player at (" << x << ", " << y << ") in room " << target << " of " << size.width
            << " x " << size.height;
    }
    EXPECT_GT(checked, 140);
    EXPECT_GE(rooms.at("inkWorld").width, 3730);
    EXPECT_GE(rooms.at("clockWorld").height, 4446);
}

// The pick-ups of the ink forest, the rain world and the wisp garden.
TEST_F(DreamWorlds, ThePickUpsCarryTheirTexts) {
    DrawNoPixels();
    const struct {
        int room;
        const char *name, *description;
        double sprite, script, overWorldSprite;
    } cases[] = {
        {kInkForest, "Ink", "Transform into an inkblot", 8, 6, 341},
        {kRainWorld, "Tear", "The Skies cry\r\nwith You", 430, 7, 513},
        {kWispGarden, "Lantern",
         "You can shine your way through shaded misery and uncover the dark secrets hidden within faces", 16, 8, 513},
    };
    StartIn(kCastleHallway);
    for (const auto& c : cases) {
        GoAndSettle(c.room, 1200, 700);
        ASSERT_EQ(Count(obj::objItemPickup), 1) << c.name;
        EXPECT_EQ(Text(obj::objItemPickup, VAR_myItemName), c.name);
        EXPECT_EQ(Text(obj::objItemPickup, VAR_myItemAmount), "") << c.name << ": an empty string, not a number";
        EXPECT_EQ(Text(obj::objItemPickup, VAR_myItemDescription), c.description);
        EXPECT_EQ(Var(obj::objItemPickup, VAR_myItemSprite), c.sprite) << c.name;
        EXPECT_EQ(Var(obj::objItemPickup, VAR_myItemScript), c.script) << c.name;
        EXPECT_EQ(Var(obj::objItemPickup, VAR_overWorldSprite), c.overWorldSprite) << c.name;
    }
}

// The clock world starts exactly one of its three tunes when none plays, and none while one does.
TEST_F(DreamWorlds, TheClockWorldStartsOneTuneOnlyWhenNonePlays) {
    DrawNoPixels();
    StartIn(kCastleHallway);
    for (int playing : {0, 6, 7, 8}) {
        Call("audio_stop_all", {});
        ASSERT_FALSE(Step(10)) << Console();
        if (playing) PlayLooping(playing);
        GoAndSettle(kClockWorld, 600, 300);
        const int voices = Playing(6) + Playing(7) + Playing(8);
        EXPECT_EQ(voices, 1) << "with " << playing << " playing before";
        if (playing) EXPECT_EQ(Playing(playing), 1) << playing << " plays on";
        GoAndSettle(kCastleHallway);
    }
}

// The beach lowers sound 43 for good and stops the dark world's sound; the dark world starts its
// sound once when it is silent and stops the beach's three.
TEST_F(DreamWorlds, TheDarkWorldAndItsBeachSwapTheirSounds) {
    DrawNoPixels();
    StartIn(kCastleHallway);
    Enter(kDarkWorld);
    EXPECT_EQ(Playing(35), 1);
    Enter(kDarkWorld);
    EXPECT_EQ(Playing(35), 1) << "not again while it plays";
    GoAndSettle(kDarkBeach, 600, 300);
    EXPECT_EQ(Playing(35), 0);
    for (int sound : {46, 43, 47}) EXPECT_EQ(Playing(sound), 1) << sound;
    EXPECT_FLOAT_EQ(Pitch(43), 0.75);
    Enter(kDarkWorld);
    for (int sound : {46, 43, 47}) EXPECT_EQ(Sounding(sound), 0) << sound;
    EXPECT_FLOAT_EQ(Pitch(43), 0.75) << "after the beach is left";
    EXPECT_EQ(Playing(35), 1);
}

// Each castle room's music: which tune starts when silent and which ones stop.
TEST_F(DreamWorlds, TheCastleRoomsTakeTurnsWithTheirTunes) {
    DrawNoPixels();
    const struct {
        int room;
        std::vector<int> starts, stops;
    } cases[] = {
        {33, {}, {16, 18}},       {35, {18}, {17}}, {37, {17}, {18, 20}}, {38, {20}, {17, 41, 42, 21, 23}},
        {39, {21, 23}, {20, 19}}, {40, {20}, {}},   {46, {17}, {18, 20}},
    };
    StartIn(kCastleHallway);
    for (const auto& c : cases) {
        Call("audio_stop_all", {});
        ASSERT_FALSE(Step(10)) << Console();
        for (int sound : c.stops) PlayLooping(sound);
        GoAndSettle(c.room, 1200, 700);
        for (int sound : c.starts) EXPECT_EQ(Playing(sound), 1) << "room " << c.room << " starts " << sound;
        for (int sound : c.stops) EXPECT_EQ(Playing(sound), 0) << "room " << c.room << " stops " << sound;
        // Entering again while the tunes play starts no second copy.
        GoAndSettle(c.room, 1200, 700);
        for (int sound : c.starts) EXPECT_EQ(Playing(sound), 1) << "room " << c.room << " again, " << sound;
    }
}

// The rain world starts its music again on every entry, a second copy when it still plays, and
// stops the underground's.
TEST_F(DreamWorlds, TheRainWorldStacksItsMusic) {
    DrawNoPixels();
    StartIn(kCastleHallway);
    PlayLooping(14);
    GoAndSettle(kRainWorld, 600, 300);
    EXPECT_EQ(Playing(11), 1);
    EXPECT_EQ(Playing(14), 0);
    GoAndSettle(kRainWorld, 600, 300);
    EXPECT_EQ(Playing(11), 2) << "kept as specified: no test whether it plays";
}

// The forest door pictures: closed on picture 0 until opened, then once through to picture 18 and
// held there, each with its sound in the step it opens.
TEST_F(DreamWorlds, ForestDoorPicturesHoldClosedOpenOnceAndStayOpen) {
    DrawNoPixels();
    StartIn(kForestEntrance, 1100, 600);
    // The entrance door opens at the player's touch, and only once.
    CInstance* entrance = Make(obj::obj_forestEntranceDoor, 300, 300);
    for (int step = 0; step < 60; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        ASSERT_EQ(Picture(entrance), 0) << "closed, step " << step;
    }
    PlacePlayer(310, 310);
    int soundAt = -1, openAt = -1;
    for (int step = 0; step < 200; ++step) {
        ASSERT_FALSE(Step(1)) << Console();
        if (soundAt < 0 && Playing(75) > 0) soundAt = step;
        if (openAt < 0 && Picture(entrance) == 18) openAt = step;
        if (openAt >= 0) ASSERT_EQ(Picture(entrance), 18) << "held open, step " << step;
    }
    EXPECT_GE(soundAt, 0) << "its sound played";
    EXPECT_GT(openAt, soundAt);
    PlacePlayer(1100, 600);
    ASSERT_FALSE(Step(30)) << Console();
    PlacePlayer(310, 310);
    ASSERT_FALSE(Step(30)) << Console();
    EXPECT_EQ(Picture(entrance), 18) << "a second touch does not restart it";
    EXPECT_EQ(Playing(75), 0) << "nor replay the sound";

    // The scene's door: closed for 120 steps, then opening with sound 76, held at 18.
    CInstance* closed = Make(obj::obj_forestContaminationDoor, 600, 300);
    ASSERT_FALSE(Step(119)) << Console();
    EXPECT_EQ(Picture(closed), 0);
    EXPECT_EQ(Playing(76), 0);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Playing(76), 1);
    ASSERT_FALSE(Step(100)) << Console();
    EXPECT_EQ(Picture(closed), 18);

    // What the decontamination scene does: the closed door goes and an opening one takes its place.
    Call("instance_destroy", {Real(Get(closed, "id"))});
    CInstance* open = Make(obj::obj_forestContaminationDoorOpen, 600, 300);
    EXPECT_EQ(Playing(75), 1);
    EXPECT_FLOAT_EQ(Get(open, "image_yscale"), 1.117117f);
    ASSERT_FALSE(Step(100)) << Console();
    EXPECT_EQ(Picture(open), 18);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
