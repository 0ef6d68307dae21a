// test-runs: parts
// What the rooms' set-up code does in the running game: the start room's sounds and seed, the menu
// sky, zones that snap the view, doors and the teleport, the endings' save, the teasers' music, the
// sky dock, the bridge and the staircase's scene sound, and the Dolvane room's sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Files/File/LoadSave.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Sound/Audio_Main.h"
#include "games/second/testing/SecondRoomsFixture.h"

using namespace secondgame;

namespace {

class SecondRooms : public SecondRoomsTest {
protected:
    static ScriptValue Element(const char* layer) { return CallBuiltin("layer_background_get_id", {TextValue(layer)}); }
    static double LayerValue(const char* builtin, const char* layer) {
        return ScriptValue_ToReal(CallBuiltin(builtin, {Element(layer)}));
    }
    static ScriptValue TextValue(const char* text) {
        ScriptValue value;
        ScriptValue_InitString(&value, text);
        return value;
    }
    static double Random() { return ScriptValue_ToReal(CallBuiltin("random", {ScriptValue::Real(1000)})); }
    static int Voices(int sound, bool looping) {
        int voices = 0;
        for (auto& voice : g_Audio.voices) voices += voice->active && voice->soundId == sound && voice->loop == looping;
        return voices;
    }
    // Puts the player on the instance and steps once with only the two of them active.
    void StepOn(CInstance* instance) {
        const double x = Get(instance, BV_x) + 8, y = Get(instance, BV_y) + 8;
        const int id = instance->id;
        Quieten();
        CallBuiltin("instance_activate_object", {ScriptValue::Real(id)});
        PutPlayer(x, y);
        ASSERT_FALSE(Step(1)) << Console();
    }
};

// The start room gives seven sounds their pitch for the whole run, seeds the generator and goes on
// to the main menu.
TEST_F(SecondRooms, TheStartRoomTunesSoundsSeedsAndGoesToTheMenu) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Room(), room::room_mainMenu);
    const struct {
        int sound;
        double pitch;
    } pitches[] = {{1, 0.5}, {16, 0.5}, {18, 0.25}, {2, 1}, {3, 1}, {6, 1}, {15, 1}};
    for (const auto& p : pitches) EXPECT_DOUBLE_EQ(Pitch(p.sound), p.pitch) << p.sound;
    // The seed comes from randomize(), which follows the test seed 7: the room's code reseeds a
    // generator seeded otherwise, and its first draw is that of a run seeded with 7.
    CallBuiltin("random_set_seed", {ScriptValue::Real(123)});
    CInstance* self = Make(obj::camLimit, 0, 0);
    zsl_Room_room_init_Create(self, self);
    const double drawn = Random();
    CallBuiltin("random_set_seed", {ScriptValue::Real(7)});
    EXPECT_EQ(drawn, Random());
    CallBuiltin("random_set_seed", {ScriptValue::Real(123)});
    EXPECT_NE(drawn, Random());
}

// Both menus draw their sky at the table's scales on every entry; going to the options and back
// three times leaves the same values, and the darkening layer keeps its own scale. The two
// post-process objects work at 1920 x 1080 while the settings' resolution stays in the globals.
TEST_F(SecondRooms, TheMenuSkyAndResolutionOnEveryEntry) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(2)) << Console();
    SetGlobal(VAR_resWidth, 1280);
    SetGlobal(VAR_resHeight, 720);
    const struct {
        const char* layer;
        double scale;
    } layers[] = {{"sky0", 0.5},     {"sky1", 0.45},           {"sky2", 0.4},           {"sky3", 0.35},
                  {"sky4", 0.3},     {"detailOverlay2", 0.85}, {"detailOverlay1", 0.8}, {"detailOverlay0", 0.75},
                  {"detail0", 0.69}, {"detail1", 0.65},        {"detail2", 0.61},       {"detail3", 0.55},
                  {"detail4", 0.21}, {"detail5", 0.15},        {"detail6", 0.09},       {"detail7", 0.06},
                  {"detail8", 0.03}};
    const double darkenScale = LayerValue("layer_background_get_xscale", "starSkyDarken");
    for (int round = 0; round < 3; ++round) {
        for (int room : {room::room_mainMenuOptions, room::room_mainMenu}) {
            SCOPED_TRACE("round " + std::to_string(round) + " room " + std::to_string(room));
            GotoRoom(room);
            ASSERT_FALSE(Step(1)) << Console();
            ASSERT_EQ(Room(), room);
            for (const auto& l : layers) {
                EXPECT_FLOAT_EQ(LayerValue("layer_background_get_xscale", l.layer), l.scale) << l.layer;
                EXPECT_FLOAT_EQ(LayerValue("layer_background_get_yscale", l.layer), l.scale) << l.layer;
            }
            EXPECT_FLOAT_EQ(LayerValue("layer_background_get_alpha", "starSkyDarken"), 0.8);
            EXPECT_FLOAT_EQ(LayerValue("layer_background_get_xscale", "starSkyDarken"), darkenScale);
            for (int n : {0, 1}) {
                EXPECT_EQ(Var(CodeInstance(n), VAR_resWidth), 1920);
                EXPECT_EQ(Var(CodeInstance(n), VAR_resHeight), 1080);
            }
            EXPECT_EQ(Global(VAR_resWidth), 1280);
            EXPECT_EQ(Global(VAR_resHeight), 720);
        }
    }
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// The rooms' backdrops and sky layers at their scales.
TEST_F(SecondRooms, BackdropScales) {
    DrawNoPixels();
    const struct {
        int room;
        const char* layer;
        double scale;
    } cases[] = {{room::introCutScene, "Backgrounds_1", 0.5}, {room::introRoom, "Backgrounds_1", 0.5},
                 {room::morgueRoom, "Backgrounds_1", 0.5},    {room::room_endingWalk, "skyBase", 0.1},
                 {room::room_endingWalk, "cloud2", 0.9},      {room::room_skyDock, "cloud0", 0.5},
                 {room::room_skyDock, "cloud1", 0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + " " + c.layer);
        Enter(c.room);
        EXPECT_FLOAT_EQ(LayerValue("layer_background_get_xscale", c.layer), c.scale);
        EXPECT_FLOAT_EQ(LayerValue("layer_background_get_yscale", c.layer), c.scale);
        TearDown();
        SetUp();
    }
}

// A camera zone with speed 1 snaps the view offsets to its own in the first step of overlap.
TEST_F(SecondRooms, ZonesWithSpeedOneSnapTheView) {
    DrawNoPixels();
    const struct {
        int room, n;
        double hor, ver;
    } cases[] = {{room::introCutScene, 0, 0.5, 1}, {room::morgueRoom, 5, 0.05, 0.95}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        Enter(c.room);
        SetGlobal(VAR_viewOffsetHor, 0.3);
        SetGlobal(VAR_viewOffsetVer, 0.3);
        StepOn(CodeInstance(c.n));
        EXPECT_DOUBLE_EQ(Global(VAR_viewOffsetHor), c.hor);
        EXPECT_DOUBLE_EQ(Global(VAR_viewOffsetVer), c.ver);
        TearDown();
        SetUp();
    }
}

// The doors back to the level put the player where the rooms say; the bridge's door puts it on
// the staircase; the ending walk's teleport moves it within the room.
TEST_F(SecondRooms, DoorsAndTheTeleportPlaceThePlayer) {
    DrawNoPixels();
    const struct {
        int room, n, target;
        double x, y;
    } cases[] = {{room::morgueRoom, 15, room::surfaceRoom, 4375, 750},
                 {room::room_endingWalk, 12, room::surfaceRoom, 3584, 3968},
                 {room::room_bridge, 45, room::room_bridgeStaircase, 160, 256},
                 {room::room_endingWalk, 11, room::room_endingWalk, 245, 910}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + " n=" + std::to_string(c.n));
        Enter(c.room);
        StepOn(CodeInstance(c.n));
        if (c.target != c.room) ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(Room(), c.target);
        EXPECT_EQ(PlayerX(), c.x);
        EXPECT_EQ(PlayerY(), c.y);
        EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
        TearDown();
        SetUp();
    }
}

// The rooms' sounds as their code tunes and starts them: the pitch each sound plays at and that it
// plays a few steps into the room.
TEST_F(SecondRooms, SoundsPlayAtTheirRoomsPitch) {
    DrawNoPixels();
    const struct {
        int room, sound;
        double pitch;
    } cases[] = {{room::introCutScene, 5, 0.5}, {room::introRoom, 42, 1},     {room::morgueRoom, 18, 0.25},
                 {room::room_skyDock, 21, 1},   {room::room_bridge, 40, 0.1}, {room::room_dolvane, 14, 0.25},
                 {room::room_dolvane, 40, 0.1}, {room::room_tamsel, 54, -1},  {room::room_noctaTeaser, 29, -1},
                 {room::room_hardBass, 28, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + " sound " + std::to_string(c.sound));
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(2)) << Console();
        if (c.room == room::room_skyDock)
            CallBuiltin("audio_sound_pitch", {ScriptValue::Real(21), ScriptValue::Real(0.5)});
        GotoRoom(c.room);
        ASSERT_FALSE(Step(3)) << Console();
        EXPECT_TRUE(Playing(c.sound));
        if (c.pitch > 0) EXPECT_FLOAT_EQ(Pitch(c.sound), c.pitch);
        TearDown();
        SetUp();
    }
}

// The first teaser's music plays once, the eight sources of the intro room share one sound that
// stops for all of them when one goes, and the Dolvane room's two sources of sound 35 loop it each
// on its own emitter.
TEST_F(SecondRooms, MusicOnceSharedSourcesAndOwnEmitters) {
    DrawNoPixels();
    Enter(room::room_tamsel);
    EXPECT_EQ(Voices(54, false), 1);
    ASSERT_FALSE(Step(60)) << Console();
    EXPECT_FALSE(Playing(54));
    TearDown();
    SetUp();

    Enter(room::introRoom);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Voices(42, true), 8);
    Instance_Destroy(CodeInstance(11));
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Playing(42));
    TearDown();
    SetUp();

    Enter(room::room_dolvane);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_EQ(Voices(35, true), 2);
    std::set<double> emitters = {Var(CodeInstance(10), VAR_soundEmitter), Var(CodeInstance(11), VAR_soundEmitter)};
    EXPECT_EQ(emitters.size(), 2u);
    std::set<CAudioEmitter*> heard;
    for (auto& voice : g_Audio.voices) {
        if (voice->active && voice->soundId == 35) heard.insert(voice->emitter);
    }
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard.count(nullptr), 0u);
}

// The endings finish the game and save it on every entry, with the screen effects and the small
// view; the first teaser clears the effects.
TEST_F(SecondRooms, EndingsSaveTheFinishedGameOnEveryEntry) {
    DrawNoPixels();
    for (int room : {room::room_goodEnding, room::room_badEnding}) {
        SCOPED_TRACE(room);
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(2)) << Console();
        for (int entry = 0; entry < 2; ++entry) {
            std::filesystem::remove(LoadSave_GetSaveDirectory() + "savedata.ini");
            SetGlobal(VAR_gameFinished, 0);
            GotoRoom(room);
            ASSERT_FALSE(Step(1)) << Console();
            EXPECT_EQ(Global(VAR_vignetteAlpha), 1);
            EXPECT_EQ(Global(VAR_scanlineAlpha), 0.2);
            EXPECT_EQ(Global(VAR_view_width), 640);
            EXPECT_EQ(Global(VAR_view_height), 360);
            EXPECT_EQ(Global(VAR_gameFinished), 1);
            EXPECT_NE(SaveFile().find("B=\"1.000000\""), std::string::npos) << SaveFile();
            GotoRoom(room::room_dockBuilding);
            ASSERT_FALSE(Step(1)) << Console();
        }
        EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
        TearDown();
        SetUp();
    }
    Enter(room::room_tamsel);
    EXPECT_EQ(Global(VAR_vignetteAlpha), 0);
    EXPECT_EQ(Global(VAR_scanlineAlpha), 0);
    EXPECT_EQ(Global(VAR_view_width), 640);
    EXPECT_EQ(Global(VAR_view_height), 360);
}

// The sky dock finds the sky and sets its layers again on a second entry; the bridge stops the
// staircase's scene sound.
TEST_F(SecondRooms, TheSkyDockAgainAndTheBridgeStopsTheSceneSound) {
    DrawNoPixels();
    Enter(room::room_skyDock);
    EXPECT_EQ(Global(VAR_skyDiscovered), 1);
    CallBuiltin("layer_background_xscale", {Element("skyBase"), ScriptValue::Real(2)});
    SetGlobal(VAR_skyDiscovered, 0);
    GotoRoom(room::room_dockBuilding);
    ASSERT_FALSE(Step(1)) << Console();
    GotoRoom(room::room_skyDock);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FLOAT_EQ(LayerValue("layer_background_get_xscale", "skyBase"), 0.1);
    EXPECT_EQ(Global(VAR_skyDiscovered), 1);

    CallBuiltin("audio_play_sound", {ScriptValue::Real(8), ScriptValue::Real(1), ScriptValue::Real(0)});
    GotoRoom(room::room_bridge);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_FALSE(Playing(8));
}

// The staircase's instance 7 before and once the bridge scene has begun: a flag within 0.00001 of
// 0 counts as 0 and the instance loops sound 6; a set flag plays sound 8 once and the instance
// removes itself, stopping every voice of sound 1 as it goes.
TEST_F(SecondRooms, TheStaircaseSourceFollowsTheBridgeScene) {
    DrawNoPixels();
    const struct {
        double flag;
        bool stays;
    } cases[] = {{0, true}, {0.000005, true}, {0.0001, false}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        ASSERT_TRUE(Start()) << Console();
        ASSERT_FALSE(Step(2)) << Console();
        SetGlobal(VAR_suicideStart, c.flag);
        // Sound 1 playing on: the source that removes itself stops it on its way out, since its
        // destroy event sees the object's default sound.
        CallBuiltin("audio_play_sound", {ScriptValue::Real(1), ScriptValue::Real(1), ScriptValue::Real(1)});
        GotoRoom(room::room_bridgeStaircase);
        ASSERT_FALSE(Step(1)) << Console();
        CInstance* source = nullptr;
        for (const RoomInstanceRecord& record : Room_Current()->placements->instances) {
            CInstance* instance = Instance_FindById(record.id);
            if (record.objectIndex == obj::musicEmitter && instance) source = instance;
        }
        EXPECT_EQ(source != nullptr, c.stays);
        ASSERT_FALSE(Step(2)) << Console();
        EXPECT_EQ(Playing(6), c.stays);
        EXPECT_EQ(Playing(8), !c.stays);
        EXPECT_EQ(Playing(1), c.stays);
        if (!c.stays) EXPECT_EQ(Voices(8, false), 1);
        EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
        TearDown();
        SetUp();
    }
}

}  // namespace
