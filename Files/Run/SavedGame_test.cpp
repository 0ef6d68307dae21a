/*
 * Checks saved games by round trips: a known state is saved, overwritten with other values, loaded
 * back and compared. Saving and loading share the buffer's position, so a rewind comes between the
 * two. Damage is made by poking single values or shortening the used size. The last case plays a
 * small described game through the runner and judges it by the lines it prints.
 */
#include "Files/Run/SavedGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/File/LoadSave.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Run/FrameLoopTestWorld.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Globals.h"
#include "tests/e2e/DataGame.h"
#include "Files/Runner/Modules.h"

namespace {

// Adds to the frame world what a save touches beyond the rooms: run values, two global variables
// and a growing script buffer. The base is set up first and torn down last, so the additions live
// within it.
class SavedGame : public FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        GameValues_Init();
        Variable_InitBuiltins(Runner_Modules());
        // Room for slots 0 and 1, the two the cases use; g_GlobalCount has to agree with the size
        // given here.
        g_GlobalObject = VLObjectBase_Alloc(2, VALUE_UNSET, false);
        g_GlobalCount = 2;
        Variable_InitGlobalFlags();
        // The game's buffer, as buffer_create makes it.
        m_slot = Buffer_Create(64, eBuffer_Grow, 1);
        // Borrowed from the buffer manager: the pointer is dead once the slot is freed.
        m_buffer = Buffer_Get(m_slot);
    }

    void TearDown() override {
        // A load left waiting by a case that stopped early would otherwise run in the next one.
        GameState_ClearQueue();
        Buffer_FreeAll();
        VLObjectBase_Free(g_GlobalObject, false);
        g_GlobalObject = nullptr;
        Variable_FreeBuiltins();
        GameValues_Free();
        // SetSavedState turns drawing off, and this global outlives the fixture.
        Run_DrawEnabled = true;
        FrameWorld::TearDown();
    }

    // Takes the bare slot number, while Variable_GlobalSet wants VARIABLE_SLOT_BASE added:
    // Global(1) is what was set at VARIABLE_SLOT_BASE + 1.
    ScriptValue* Global(int32_t slot) { return g_GlobalObject->FindOrAllocSlot(slot); }

    // The state everything is compared with after a load.
    void SetSavedState() {
        GameRunValues& v = g_GameValues;
        v.score = 1200;
        v.lives = 2;
        v.health = 42.5;
        GameValues_SetCaption(&v.captionScore, "Points: ");
        GameValues_SetCaption(&v.captionLives, nullptr);
        // The frame world must have a room 2, or the header would be refused on loading.
        g_RunState.pendingRoom = 2;
        g_RunState.roomFrameCounter = 77;
        Run_DrawEnabled = false;
        ScriptValue hp = ScriptValue::Real(9);
        Variable_GlobalSet(VARIABLE_SLOT_BASE + 1, ARRAY_INDEX_NONE, &hp);
    }

    // Gives each value set by SetSavedState a different one, so a match afterwards can come from
    // the load alone: score 0 against 1200, lives -1 against 2, the global 1 against 9.
    void ScrambleState() {
        GameRunValues& v = g_GameValues;
        v.score = 0;
        v.lives = -1;
        v.health = 100;
        GameValues_SetCaption(&v.captionScore, "other");
        GameValues_SetCaption(&v.captionLives, "other");
        g_RunState.pendingRoom = -1;
        g_RunState.roomFrameCounter = 0;
        Run_DrawEnabled = true;
        ScriptValue hp = ScriptValue::Real(1);
        Variable_GlobalSet(VARIABLE_SLOT_BASE + 1, ARRAY_INDEX_NONE, &hp);
    }

    int32_t m_slot = -1;
    IBuffer* m_buffer = nullptr;
};

TEST_F(SavedGame, SaveThenQueuedLoadRestoresTheStateAtTheNextFrameBody) {
    SetSavedState();
    EXPECT_TRUE(Game_SaveBuffer(m_slot));
    ScrambleState();
    // The save left the position behind its last byte; loading from there would find no state.
    m_buffer->Seek(eBuffer_SeekStart, 0);
    EXPECT_TRUE(Game_LoadBuffer(m_slot));
    EXPECT_EQ(g_GameValues.score, 0) << "a load waits for the next frame body";

    GameState_ProcessQueued();
    const GameRunValues& v = g_GameValues;
    EXPECT_EQ(v.score, 1200);
    EXPECT_EQ(v.lives, 2);
    EXPECT_EQ(v.health, 42.5);
    EXPECT_STREQ(v.captionScore, "Points: ");
    EXPECT_STREQ(v.captionLives, "") << "no caption is saved as an empty one";
    // Neither helper touches this caption, so it makes the round trip with its initial text.
    EXPECT_STREQ(v.captionHealth, "Health: ");
    EXPECT_EQ(g_RunState.pendingRoom, 2) << "the room change acts at the end of the frame";
    EXPECT_EQ(g_RunState.roomFrameCounter, 77);
    EXPECT_FALSE(Run_DrawEnabled);
    EXPECT_EQ(Global(1)->real, 9);

    GameState_ProcessQueued();  // nothing queued any more
    EXPECT_EQ(v.score, 1200);
}

// The buffer is looked up again when the queued load runs: a script that deletes it in between
// gets a warning, and nothing reads the freed buffer.
TEST_F(SavedGame, AQueuedLoadWhoseBufferWasDeletedIsDropped) {
    SetSavedState();
    EXPECT_TRUE(Game_SaveBuffer(m_slot));
    ScrambleState();
    m_buffer->Seek(eBuffer_SeekStart, 0);
    EXPECT_TRUE(Game_LoadBuffer(m_slot));
    // The queue holds the index, so the lookup in GameState_ProcessQueued finds no buffer.
    // m_buffer must not be used after this line.
    Buffer_Free(m_slot);
    GameState_ProcessQueued();
    EXPECT_EQ(g_GameValues.score, 0);
    EXPECT_EQ(g_RunState.pendingRoom, -1);
}

TEST_F(SavedGame, AnotherFormatVersionIsIgnored) {
    SetSavedState();
    Game_SaveBuffer(m_slot);
    // The version is the first item, at offset 0. With 851 in place of 852 the header is refused
    // before anything is applied, so the scrambled values stay.
    m_buffer->Poke(0, eBuffer_S32, BufferValue::Int(851));
    ScrambleState();
    m_buffer->Seek(eBuffer_SeekStart, 0);
    Game_LoadBuffer(m_slot);
    GameState_ProcessQueued();
    EXPECT_EQ(g_GameValues.score, 0);
    EXPECT_EQ(g_RunState.pendingRoom, -1);
    EXPECT_EQ(Global(1)->real, 1);
}

TEST_F(SavedGame, DamagedSavesFailAtTheirPieceAndKeepWhatCameBefore) {
    SetSavedState();
    Game_SaveBuffer(m_slot);
    // Saving began at 0, so the position now equals the length of the whole state.
    int whole = m_buffer->m_Position;

    // Cut inside the globals: the header is applied, the globals are not.
    ScrambleState();
    // The header takes 83 bytes: 14 integers of 4, one real of 8, and captions of 9, 1 and 9 with
    // their terminators. A cut at 120 therefore leaves it whole and falls 37 bytes into the
    // globals.
    m_buffer->m_UsedSize = 120;
    ASSERT_LT(m_buffer->m_UsedSize, whole);
    m_buffer->Seek(eBuffer_SeekStart, 0);
    EXPECT_FALSE(GameState_Load(m_buffer));
    EXPECT_EQ(g_GameValues.score, 1200);
    EXPECT_EQ(Global(1)->real, 1);

    // A pending room code that names no room refuses the header.
    m_buffer->m_UsedSize = whole;
    ScrambleState();
    // The pending room follows the version, the game id and the current room, 4 bytes each, hence
    // offset 12. The header can be read whole here, but 77 fails the check and none of it is
    // applied.
    m_buffer->Poke(12, eBuffer_S32, BufferValue::Int(77));
    m_buffer->Seek(eBuffer_SeekStart, 0);
    EXPECT_FALSE(GameState_Load(m_buffer));
    EXPECT_EQ(g_GameValues.score, 0);
    EXPECT_EQ(g_RunState.pendingRoom, -1);
}

TEST_F(SavedGame, PointersComeBackAsNull) {
    ScriptValue pointer;
    pointer.kind = VALUE_PTR;
    // A live, non-null address, so the null found after loading shows that the pointer was
    // cleared. The kind is expected to survive.
    pointer.ptr = this;
    Variable_GlobalSet(VARIABLE_SLOT_BASE + 0, ARRAY_INDEX_NONE, &pointer);
    Game_SaveBuffer(m_slot);
    m_buffer->Seek(eBuffer_SeekStart, 0);
    ASSERT_TRUE(GameState_Load(m_buffer));
    EXPECT_EQ(Global(0)->Kind(), static_cast<uint32_t>(VALUE_PTR));
    EXPECT_EQ(Global(0)->ptr, nullptr);
}

TEST_F(SavedGame, FilesInTheSaveAreaAndTheLoadQueueWarnings) {
    // A folder of this run's own: the case may run in two processes at once (alone and in its program's
    // whole run).
    std::filesystem::path home = std::filesystem::temp_directory_path() /
                                 ("frameloop_saved_game_test." + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(home);
    // Set before the first save, so that the save area falls inside the temporary folder.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    LoadSave_SetProjectName("frametest");
    SetSavedState();
    ASSERT_TRUE(Game_Save("slot.sav"));
    ScrambleState();

    EXPECT_TRUE(Game_Load("slot.sav"));
    // The first file load still holds the queue, so a second file load and a buffer load are both
    // refused, although file and buffer exist.
    EXPECT_FALSE(Game_Load("slot.sav"));
    EXPECT_FALSE(Game_LoadBuffer(m_slot));
    EXPECT_NE(console.text.find("WARNING: Load game being ignored due to load game already queued\n"),
              std::string::npos);
    // Carrying out the load also frees the queue; the failures below then come from their own
    // causes and not from a waiting load.
    GameState_ProcessQueued();
    EXPECT_EQ(g_GameValues.score, 1200);

    // Emptied so that the searches below cannot match an earlier warning.
    console.text.clear();
    EXPECT_FALSE(Game_Load("missing.sav"));
    EXPECT_NE(console.text.find("WARNING: Game load failed, "), std::string::npos);
    EXPECT_NE(console.text.find("missing.sav not found\n"), std::string::npos);
    EXPECT_FALSE(Game_Load(nullptr));
    EXPECT_NE(console.text.find("WARNING: Game load failed, null filename passed\n"), std::string::npos);
    // Makes sure the two calls with index 9 really meet a missing buffer.
    ASSERT_EQ(Buffer_Get(9), nullptr) << "no buffer 9";
    EXPECT_FALSE(Game_LoadBuffer(9));
    EXPECT_NE(console.text.find("WARNING: No buffer available for 9\n"), std::string::npos);
    EXPECT_FALSE(Game_SaveBuffer(9));
    std::filesystem::remove_all(home);
}

}  // namespace

namespace {

// One load waits for the next frame: a later request in the same frame replaces an earlier one.
// Played by the runner on a small data file whose room saves score 100 to a file and score 200 to
// a buffer, then asks for the buffer's load and then the file's; its instance prints the score
// every step, which reads 100 from the first step on: the buffer's state never comes back.

const char kTwoLoadsGame[] = R"({"chunks": [
  {"tag": "GEN8", "project_name": "QueuedLoads", "window_width": 64, "window_height": 64, "room_order": [0]},
  {"tag": "OPTN"},
  {"tag": "OBJT", "objects": [{"name": "obj_reporter", "events": [{"type": 3, "code_index": 1}]}]},
  {"tag": "CODE", "entries": [
    {"name": "gml_Room_rm_main_Create",
     "source": "score = 100;\ngame_save(\"first.sav\");\nscore = 200;\nglobal.saved = buffer_create(4096, buffer_grow, 1);\ngame_save_buffer(global.saved);\nbuffer_seek(global.saved, buffer_seek_start, 0);\nscore = 300;\ngame_load_buffer(global.saved);\ngame_load(\"first.sav\");\n",
     "asm": [
      "push.i 100", "conv.i.v", "pop.v.v self.score",
      "push.s \"first.sav\"", "conv.s.v", "call.i game_save 1", "popz.v",
      "push.i 200", "conv.i.v", "pop.v.v self.score",
      "push.i 1", "conv.i.v", "push.i 1", "conv.i.v", "push.i 4096", "conv.i.v",
      "call.i buffer_create 3", "pop.v.v global.saved",
      "push.v global.saved", "call.i game_save_buffer 1", "popz.v",
      "push.i 0", "conv.i.v", "push.i 0", "conv.i.v", "push.v global.saved", "call.i buffer_seek 3", "popz.v",
      "push.i 300", "conv.i.v", "pop.v.v self.score",
      "push.v global.saved", "call.i game_load_buffer 1", "popz.v",
      "push.s \"first.sav\"", "conv.s.v", "call.i game_load 1", "popz.v"]},
    {"name": "gml_Object_obj_reporter_Step_0", "source": "show_debug_message(\"score=\" + string(score));\n",
     "asm": ["push.s \"score=\"", "conv.s.v", "push.v self.score", "call.i string 1", "add.v.v",
             "call.i show_debug_message 1", "popz.v"]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 64, "height": 64, "creation_code": 0,
    "instances": [{"x": 8, "y": 8, "object": 0}]}]}
]})";

// The three scores tell the outcomes apart: 100 is the file's state, 200 the buffer's, and 300
// would mean that no load ran. The script rewinds its buffer, so that load could succeed if it
// stayed queued; game_load then clears the index and queues the file, and 100 is printed.
TEST(QueuedLoadRun, TheFileLoadAskedForLastReplacesTheBufferLoad) {
    e2e::RunOptions options;
    options.frameLimit = 5;
    const e2e::RunResult run = e2e::PlayDescribedGame(kTwoLoadsGame, "QueuedLoads", options);
    ASSERT_EQ(run.failure, "") << run.output;
    const std::vector<std::string> scores = e2e::PrintedAfter(run.output, "score=");
    // The loop below would pass on an empty list, so enough printed steps are required first; five
    // frames leave room for three.
    ASSERT_GE(scores.size(), 3u) << run.output;
    for (const std::string& score : scores) EXPECT_EQ(score, "100") << run.output;
}

}  // namespace
