// test-runs: parts
// The menus in the running game: the entries the flags give, moving the selection with its
// sounds, what Enter does on each entry, the resolution cycle with its pause and its saves, the
// menu music, and the room transition.
#include <gtest/gtest.h>

#include <filesystem>

#include "Files/File/LoadSave.h"
#include "Files/Sound/Audio_Main.h"
#include "games/second/testing/SecondPlayerFixture.h"
#include "games/second/tests/SecondGameTesting.h"

using namespace secondgame;

namespace {

constexpr int kEnter = 13;

class SecondMenu : public SecondPlayerTest {
protected:
    CInstance* Menu() { return First(obj::oMenu); }
    std::string Entry(CInstance* menu, int i) {
        ScriptValue* label = Slot(menu, VAR_button)[i];
        return label && label->IsString() ? std::string(ScriptValue_GetCString(label)) : "?";
    }
    void Key(int key) {
        Press(key);
        ASSERT_FALSE(Step(2)) << Console();
    }
    bool Playing(int sound) { return Audio_IsPlaying(sound); }
    // The next voice id, found by playing and stopping a short sound.
    int32_t NextVoice() {
        const int32_t voice = Audio_PlaySound(56, 1, 0);
        Audio_StopSound(voice);
        return voice;
    }
};

TEST_F(SecondMenu, EntriesFollowTheFlags) {
    DrawNoPixels();
    const struct {
        double started, finished;
        std::vector<std::string> entries;
        double music;
    } cases[] = {
        {0, 0, {"New game", "Options", "Quit", ""}, 9},
        {1, 0, {"Continue", "Options", "Quit", ""}, 9},
        {1, 1, {"Leave", "Options", "", ""}, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries[0]);
        StartAtMenu();
        SetGlobal(VAR_gameStarted, c.started);
        SetGlobal(VAR_gameFinished, c.finished);
        Audio_StopAll(true);
        GotoRoom(room::room_mainMenu);
        ASSERT_FALSE(Step(1)) << Console();
        CInstance* menu = Menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Own(menu, VAR_buttonCount), 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Entry(menu, i), c.entries[i]) << i;
        EXPECT_TRUE(Playing(static_cast<int>(c.music)));
        TearDown();
        SetUp();
    }
}

// Up from the first entry wraps to the last (the empty one) with sound 56; Down from the last wraps
// to the first with sound 57; the end step remembers the selection.
TEST_F(SecondMenu, SelectionWrapsWithItsSounds) {
    DrawNoPixels();
    StartAtMenu();
    CInstance* menu = Menu();
    const struct {
        int key;
        double index;
        int sound;
    } cases[] = {{kUp, 3, 56}, {kDown, 0, 57}, {kDown, 1, 57}, {kUp, 0, 56}};
    for (const auto& c : cases) {
        Audio_StopAll(true);
        Key(c.key);
        EXPECT_EQ(Own(menu, VAR_menuIndex), c.index);
        EXPECT_EQ(Own(menu, VAR_prevSelect), c.index);
        EXPECT_TRUE(Playing(c.sound)) << c.key;
        EXPECT_FALSE(Playing(c.sound == 56 ? 57 : 56));
    }
}

// Enter on the empty entry before any ending plays sound 55 once, and not again while it plays.
TEST_F(SecondMenu, TheEmptyEntryPlaysItsSoundOnce) {
    DrawNoPixels();
    StartAtMenu();
    SetOwn(Menu(), VAR_menuIndex, 3);
    const int32_t before = NextVoice();
    Key(kEnter);
    EXPECT_TRUE(Playing(55));
    Key(kEnter);
    EXPECT_TRUE(Playing(55));
    EXPECT_EQ(NextVoice(), before + 2) << "one voice of sound 55 between the probes";
    EXPECT_EQ(Room(), room::room_mainMenu);
}

// What Enter does on each entry, with and without an ending reached.
TEST_F(SecondMenu, EnterOnEachEntry) {
    DrawNoPixels();
    const struct {
        const char* name;
        double started, finished, index;
        int room;  // the room afterwards; -1: the game ended
        double startedAfter;
    } cases[] = {
        {"new game", 0, 0, 0, room::introCutScene, 1},
        {"continue", 1, 0, 0, room::room_dolvane, 1},
        {"options", 0, 0, 1, room::room_mainMenuOptions, 0},
        {"quit", 0, 0, 2, -1, 0},
        {"leave", 1, 1, 0, -1, 1},
        {"options after an ending", 1, 1, 1, room::room_mainMenuOptions, 1},
        {"hidden entry 2", 1, 1, 2, room::room_tamsel, 1},
        {"hidden entry 3", 1, 1, 3, room::room_tamsel, 1},
        {"a damaged flag", 1, 2, 0, room::room_mainMenu, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAtMenu();
        SetGlobal(VAR_gameStarted, c.started);
        SetGlobal(VAR_gameFinished, c.finished);
        SetGlobal(VAR_currentRoom, room::room_dolvane);
        SetOwn(Menu(), VAR_menuIndex, c.index);
        Press(kEnter);
        const std::optional<int> end = Step(2);
        if (c.room < 0) {
            EXPECT_EQ(end, std::optional<int>(0));
        } else {
            EXPECT_FALSE(end) << Console();
            EXPECT_EQ(Room(), c.room);
        }
        EXPECT_EQ(Global(VAR_gameStarted), c.startedAfter);
        EXPECT_EQ(SaveFile(), "") << "the main menu does not save";
        TearDown();
        SetUp();
    }
}

// From 1080 one Enter on "Resolution" gives 854 x 480 and saves; another within 20 steps saves
// again without a change; after 20 steps the next gives 1280 x 720, then 1920 x 1080.
TEST_F(SecondMenu, TheResolutionCycle) {
    DrawNoPixels();
    StartAtMenu();
    GotoRoom(room::room_mainMenuOptions);
    ASSERT_FALSE(Step(1)) << Console();
    CInstance* menu = First(obj::oMenuSettings);
    ASSERT_NE(menu, nullptr);
    Key(kDown);
    EXPECT_EQ(Own(menu, VAR_menuIndex), 1);
    const std::string saved = LoadSave_GetSaveDirectory() + "savedata.ini";
    Key(kEnter);
    EXPECT_EQ(Global(VAR_resWidth), 854);
    EXPECT_EQ(Global(VAR_resHeight), 480);
    EXPECT_NE(SaveFile().find("resHeight=\"480.000000\""), std::string::npos) << SaveFile();
    std::filesystem::remove(saved);
    ASSERT_FALSE(Step(5)) << Console();
    Key(kEnter);
    EXPECT_EQ(Global(VAR_resHeight), 480) << "no change within 20 steps";
    EXPECT_NE(SaveFile(), "") << "but saved";
    ASSERT_FALSE(Step(14)) << Console();
    Key(kEnter);
    EXPECT_EQ(Global(VAR_resWidth), 1280);
    EXPECT_EQ(Global(VAR_resHeight), 720);
    ASSERT_FALSE(Step(20)) << Console();
    Key(kEnter);
    EXPECT_EQ(Global(VAR_resWidth), 1920);
    EXPECT_EQ(Global(VAR_resHeight), 1080);
    // A height outside the cycle is kept, and saved.
    ASSERT_FALSE(Step(20)) << Console();
    SetGlobal(VAR_resHeight, 768);
    std::filesystem::remove(saved);
    Key(kEnter);
    EXPECT_EQ(Global(VAR_resHeight), 768);
    EXPECT_NE(SaveFile().find("resHeight=\"768.000000\""), std::string::npos);
    // "Return to main menu".
    Key(kUp);
    Key(kEnter);
    EXPECT_EQ(Room(), room::room_mainMenu);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// With 3 frames in sprite 24 the transition shows each for four steps, 8 steps in all, and is gone.
TEST_F(SecondMenu, TheTransitionFade) {
    DrawNoPixels();
    StartIn(room::introRoom);
    ASSERT_EQ(ScriptValue_ToReal(CallBuiltin("sprite_get_number", {ScriptValue::Real(24)})), 3);
    Instance_DestroyTarget(nullptr, nullptr, obj::object_SecondFade, false);
    CInstance* fade = Place(obj::object_SecondFade, 0, 0);
    EXPECT_EQ(Own(fade, VAR_transition_length), 35);
    zsl_Object_object_SecondFade_Other_4(fade, fade);
    EXPECT_EQ(Own(fade, VAR_transition_length), 2);
    EXPECT_EQ(Own(fade, VAR_transition_sprite), 24);
    ASSERT_FALSE(Step(7)) << Console();
    ASSERT_EQ(Count(obj::object_SecondFade), 1);
    EXPECT_EQ(Own(fade, VAR_transition_frame), 1.75);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(Count(obj::object_SecondFade), 0);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// backgroundFade lowers the element's alpha by 0.01 a call of itself until it is no longer above 0.
TEST_F(SecondMenu, BackgroundFadeRunsToNothing) {
    DrawNoPixels();
    StartAtMenu();
    auto name = [](const char* text) {
        ScriptValue value;
        ScriptValue_InitString(&value, text);
        return value;
    };
    ScriptValue layer = CallBuiltin("layer_get_id", {name("starSkyDarken")});
    ScriptValue element = CallBuiltin("layer_background_get_id", {layer});
    CallBuiltin("layer_background_alpha", {element, ScriptValue::Real(1)});
    Run(zsl_Script_backgroundFade, {element});
    const double alpha = ScriptValue_ToReal(CallBuiltin("layer_background_get_alpha", {element}));
    EXPECT_LE(alpha, 0.00001);
    EXPECT_GT(alpha, -0.011);
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

}  // namespace
