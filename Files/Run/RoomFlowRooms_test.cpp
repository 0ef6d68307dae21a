// The frame loop and room flow driving the real rooms: room changes at the end of a frame,
// persistent instances, the room variables and a saved game with its rooms.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Background/Background.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Room/RoomTestWorld.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/SavedGame.h"
#include "Files/Base/RunHooks.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Globals.h"
#include "Platform/Timing.h"
#include "tests/support/ExitCatcher.h"
#include "Files/Runner/Modules.h"

namespace {

// Gives each test real rooms and built-in variables on top of the room test world, with the run
// state set as if a game were already running.
class FlowWithRooms : public RoomWorld {
protected:
    void SetUp() override {
        RoomWorld::SetUp();
        // A game in a window (without error dialogs): a headless run would end once the first
        // room's creation code has run.
        g_Headless = false;
        g_ShowErrorDialogs = false;
        Timing_Init();
        Variable_InitBuiltins(Runner_Modules());
        GameValues_Init();
        RoomFlow_InstallRoomServices();
        // No room change is pending at the start, so a switch seen in a test comes from that test.
        g_RunState.pendingRoom = -1;
        g_RunState.running = true;
        Run_EnterMainLoop();
    }
    void TearDown() override {
        // The rooms end while the variables and services are still in place; the base world is
        // taken down last.
        Room_EndGame();
        GameState_ClearQueue();
        Buffer_FreeAll();
        GameValues_Free();
        Variable_FreeBuiltins();
        CurrentRoomServices_Reset();
        g_RunState.running = false;
        g_ShowErrorDialogs = true;
        RoomWorld::TearDown();
    }

    ExitCatcher m_exits;  // an end of the process fails the test instead of ending its program

    // Reads a built-in variable without an instance. It returns the whole value, so a test can
    // check its kind as well as its number.
    ScriptValue Get(const char* name, int32_t element = ARRAY_INDEX_NONE) {
        ScriptValue out;
        Variable_GetValue(nullptr, Variable_FindBuiltin(name), element, &out);
        return out;
    }
    // Returns whether the write was accepted, which lets the tests tell a refused value from one
    // that is accepted but has no effect.
    bool Set(const char* name, double value) {
        ScriptValue v = ScriptValue::Real(value);
        return Variable_SetValue(nullptr, Variable_FindBuiltin(name), ARRAY_INDEX_NONE, &v);
    }
};

// The hero's step asks for room 1, and the frame carries out the change at its end. Room 1 then
// holds two instances: the hero under its old id 100001 and the rock 100003 placed there.
TEST_F(FlowWithRooms, PersistentInstanceKeepsItsIdAcrossARoomChange) {
    CObject* hero = Declare(0, "obj_hero");
    hero->flags |= OBJECT_PERSISTENT;
    hero->AddEvent(EVENT_STEP, 0, 0);
    hero->AddEvent(EVENT_CREATE, 0, 1);
    Declare(1, "obj_rock");
    Complete();
    AddRoom(Record("rm_a", {Placement(100001, 0, 10, 20), Placement(100002, 1)}));
    AddRoom(Record("rm_b", {Placement(100003, 1)}));
    Room_SetOrder({0, 1});
    int creates = 0;
    BodyOf(1) = [&](CInstance*, CInstance*) { ++creates; };
    BodyOf(0) = [](CInstance* self, CInstance*) {
        // Checked so that the hero, once carried over, does not ask for the same room again.
        if (Room_CurrentIndex() == 0) {
            self->x = 99;
            g_RunState.pendingRoom = 1;
        }
    };

    Run_StartGame();
    EXPECT_EQ(Room_CurrentIndex(), 0);
    Run_Frame();
    EXPECT_EQ(Room_CurrentIndex(), 1);
    CInstance* carried = Instance_FindById(100001);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->x, 99);
    EXPECT_EQ(creates, 1) << "a carried instance gets no second create event";
    EXPECT_EQ(Instance_FindById(100002), nullptr) << "the rock stayed behind";
    EXPECT_EQ(Get("instance_count").real, 2);
}

TEST_F(FlowWithRooms, RoomVariables) {
    Declare(0, "obj");
    Complete();
    AddRoom(Record("rm_a", {Placement(100001, 0), Placement(100002, 0)}));
    Room_SetOrder({0});
    Run_StartGame();

    EXPECT_EQ(Get("instance_id", 1).real, 100002);
    // With two instances the valid elements are 0 and 1. The count itself, 2, is the first one
    // past the end and gives -4, as a negative element does.
    EXPECT_EQ(Get("instance_id", static_cast<int32_t>(Get("instance_count").real)).real, -4);
    EXPECT_EQ(Get("instance_id", -1).real, -4);

    EXPECT_TRUE(Set("room_speed", 45.9));
    EXPECT_EQ(Get("room_speed").real, 45) << "stored truncated";
    // The value is truncated before it is checked: 0.4 becomes 0 and is refused, and the earlier
    // 45 stays.
    EXPECT_FALSE(Set("room_speed", 0.4));
    EXPECT_NE(g_LastError.find("Trying to set the room speed to a value <= 0."), std::string::npos);
    EXPECT_EQ(Get("room_speed").real, 45);

    // Emptied so that the message found below can only come from the next write.
    console.text.clear();
    Set("transition_kind", 5);
    EXPECT_EQ(Get("transition_kind").real, 0);
    EXPECT_NE(console.text.find("BUG: Room transitions don't function well - setting to 0"), std::string::npos);
}

TEST_F(FlowWithRooms, BackgroundSizesAndTransitionSteps) {
    Declare(0, "obj");
    Complete();
    AddRoom(Record("rm_a", {}));
    Room_SetOrder({0});
    Run_StartGame();
    const int sky = Background_NewSlot();
    Background_Data(sky)->width = 320;
    Background_Data(sky)->height = 96;
    Room_Current()->backgrounds[3].index = sky;
    // An index with no background behind it must read as size 0 instead of failing, just like the
    // -1 set further down.
    Room_Current()->backgrounds[0].index = sky + 5;  // names no background

    EXPECT_EQ(Get("background_width", 3).real, 320);
    EXPECT_EQ(Get("background_height", 3).real, 96);
    EXPECT_EQ(Get("background_width", 0).real, 0);
    EXPECT_EQ(Get("background_height", 0).real, 0);
    EXPECT_EQ(Get("background_width", 9).real, 0) << "an element past 7 addresses record 0";
    Room_Current()->backgrounds[0].index = -1;
    EXPECT_EQ(Get("background_width", 0).real, 0);
    Background_Free();

    EXPECT_EQ(Get("transition_steps").kind, VALUE_REAL);
    // The write is accepted but changes nothing, so the value still reads 0.
    EXPECT_TRUE(Set("transition_steps", 40));
    EXPECT_EQ(Get("transition_steps").real, 0);
}

// Saves with x at 42, then changes both x and the room, so that only the saved data can explain
// what is found after loading.
TEST_F(FlowWithRooms, SavedGameBringsBackTheRoomAndItsInstances) {
    Declare(0, "obj");
    Complete();
    AddRoom(Record("rm_a", {Placement(100001, 0, 5, 5)}));
    AddRoom(Record("rm_b", {Placement(100002, 0, 7, 7)}));
    Room_SetOrder({0, 1});
    // The test makes its own global object with one unset variable and frees it at the end.
    g_GlobalObject = VLObjectBase_Alloc(1, VALUE_UNSET, false);
    g_GlobalCount = 1;
    Variable_InitGlobalFlags();
    const int32_t slot = Buffer_Create(64, eBuffer_Grow, 1);
    IBuffer& buffer = *Buffer_Get(slot);

    Run_StartGame();
    Instance_FindById(100001)->x = 42;
    ASSERT_TRUE(Game_SaveBuffer(slot));
    Instance_FindById(100001)->x = 0;
    Room_Switch(1);
    ASSERT_EQ(Instance_FindById(100001), nullptr);

    // Saving moved the buffer's position forward, so loading has to begin again from the start.
    buffer.Seek(eBuffer_SeekStart, 0);
    ASSERT_TRUE(Game_LoadBuffer(slot));
    // The load only queues the saved state; the room and its instances change when the queue is
    // processed.
    GameState_ProcessQueued();
    EXPECT_EQ(Room_CurrentIndex(), 0);
    CInstance* back = Instance_FindById(100001);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, 42);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    // A single active instance shows that the restored one replaced the room's own placement and
    // was not added beside it.
    EXPECT_EQ(g_CurrentRoomInstances->active.count, 1);

    VLObjectBase_Free(g_GlobalObject, false);
    g_GlobalObject = nullptr;
    g_GlobalCount = 0;
}

}  // namespace
