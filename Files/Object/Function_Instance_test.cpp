// test-label: instances
#include "Files/Base/RunHooks.h"
#include "Files/Object/Function_Instance.h"

#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Collision/Function_Collision.h"
#include "Files/Object/InstanceActivation.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/RoomTestWorld.h"

namespace {

// Sets up a started room with one layer, numbered 1, and two objects. The events of obj run bodies
// 0 to 3 in the order pre-create, create, destroy, clean-up, and obj_child inherits them all.
class Instances : public RoomWorld {
protected:
    void SetUp() override {
        RoomWorld::SetUp();
        // Adds the tables in the order of the built-in group, leaving out the legacy
        // instance_create, so tests here create instances through the depth and layer variants.
        for (BuiltinTable table : {Instance_Builtins, Collision_InstancePositionBuiltins, Instance_NearestBuiltins,
                                   Collision_InstancePlaceBuiltins, Instance_LifecycleBuiltins,
                                   Collision_PositionBuiltins, Instance_PositionChangeBuiltins}) {
            Function_AddTable(table);
        }
        Function_AddTable(InstanceActivation_Builtins);
        CObject* object = Declare(0, "obj");
        object->AddEvent(EVENT_PRECREATE, 0, 0);
        object->AddEvent(EVENT_CREATE, 0, 1);
        object->AddEvent(EVENT_DESTROY, 0, 2);
        object->AddEvent(EVENT_CLEANUP, 0, 3);
        Declare(1, "obj_child", 0);
        Complete();
        // The objects must be declared and completed before the room starts, since instances are
        // created from them afterwards.
        Room_Start(AddRoom(Record("rm", {}, {InstanceLayer(1, "Instances", 0, {})})), false);
    }
    // Calls a registered built-in by name.
    ScriptValue Call(const char* name, std::initializer_list<ScriptValue> arguments, CInstance* self = nullptr) {
        int32_t index = -1;
        // An ASSERT can't be used here, because it returns without a value and this function has a
        // result.
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        TRoutine routine = nullptr;
        BuiltinFunction* record = nullptr;
        int32_t count = 0;
        Function_GetInfo(index, &record, &routine, &count);
        std::vector<ScriptValue> args(arguments);
        ScriptValue result;
        // The caller serves as both self and other. The real argument count is passed on, so
        // instance_destroy can tell an omitted argument from one that was given.
        routine(result, self, self, static_cast<int>(args.size()), args.data());
        return result;
    }
    static ScriptValue N(double value) { return ScriptValue::Real(value); }
};

TEST_F(Instances, CreationRunsPreCreateThenCreateAndReportsMissingThings) {
    std::string log;
    BodyOf(0) = [&](CInstance*, CInstance*) { log += "pre "; };
    BodyOf(1) = [&](CInstance*, CInstance*) { log += "create "; };
    // Emptied first, because the console text is later compared as a whole and not searched.
    console.text.clear();
    // The arguments are x 1, y 2, layer 1 and object 0.
    ScriptValue byId = Call("instance_create_layer", {N(1), N(2), N(1), N(0)});
    EXPECT_EQ(log, "pre create ");
    CInstance* instance = Instance_FindById(static_cast<int32_t>(byId.real));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->layerId, 1);
    EXPECT_NE(instance->instanceFlags & INSTANCE_CREATED, 0u);

    // An unknown layer number only prints a line to the console and gives -4.
    EXPECT_EQ(Call("instance_create_layer", {N(1), N(2), N(77), N(0)}).real, -4);
    EXPECT_EQ(console.text, "Specified layer does not exist\n");

    g_LastError.clear();
    // The depth variant answers a missing object with -1, while the layer variant below answers
    // the same mistake with -4.
    EXPECT_EQ(Call("instance_create_depth", {N(0), N(0), N(5), N(9)}).real, -1);
    EXPECT_NE(g_LastError.find("Creating instance for non-existing object: 9"), std::string::npos) << g_LastError;
    EXPECT_EQ(Call("instance_create_layer", {N(0), N(0), N(1), N(9)}).real, -4);

    ScriptValue name;
    ScriptValue_SetString(&name, "Nowhere");
    EXPECT_EQ(Call("instance_create_layer", {N(0), N(0), name, N(0)}).real, -4);
    EXPECT_NE(g_LastError.find("instance_create_layer :: specified layer \"Nowhere\" does not exist"),
              std::string::npos)
        << g_LastError;
    // A layer missing by name is a fatal error, in contrast to the console line for an unknown
    // number.
    EXPECT_NE(g_LastError.find("FATAL"), std::string::npos);
}

TEST_F(Instances, DestroyRunsItsEventsOnceAndSparesDeactivated) {
    int destroys = 0, cleanups = 0;
    BodyOf(2) = [&](CInstance*, CInstance*) { ++destroys; };
    BodyOf(3) = [&](CInstance*, CInstance*) { ++cleanups; };
    CInstance* a = Instance_CreateLayer(0, 0, 0, 1);
    CInstance* b = Instance_CreateLayer(0, 0, 0, 1);
    CInstance* asleep = Instance_CreateLayer(1, 0, 0, 1);
    Instance_Deactivate(asleep);
    Call("instance_destroy", {}, a);
    // The first call has already marked the instance, so the second must not run its events again,
    // although the instance stays in the room's list until the flush.
    Call("instance_destroy", {}, a);
    EXPECT_EQ(destroys, 1);
    EXPECT_EQ(cleanups, 1);
    Call("instance_destroy", {N(b->id), N(0)}, a);
    EXPECT_EQ(destroys, 1);  // without events only the clean-up runs
    EXPECT_EQ(cleanups, 2);
    // Object 0 also covers its child, but the child's only instance is deactivated, and it must
    // stay unmarked.
    Call("instance_destroy", {N(0)}, a);
    EXPECT_EQ(asleep->instanceFlags & INSTANCE_MARKED, 0u);
    // The id is saved before the flush, after which the pointer may no longer be used.
    int32_t aId = a->id;
    Room_FlushDeferredLists();
    EXPECT_EQ(Instance_FindById(aId), nullptr);
    EXPECT_EQ(Room_Current()->instances.active.count, 0);
    EXPECT_EQ(Room_Current()->instances.inactive.count, 1);
}

TEST_F(Instances, CountsFindsAndSearches) {
    // The first two instances are both 10 away from the origin, one on each side, so that the
    // nearest search has a tie to settle; the third is 50 away.
    CInstance* near = Instance_CreateLayer(0, 10, 0, 1);
    CInstance* tie = Instance_CreateLayer(1, -10, 0, 1);
    CInstance* far = Instance_CreateLayer(0, 50, 0, 1);
    EXPECT_EQ(Call("instance_number", {N(0)}).real, 3);
    EXPECT_EQ(Call("instance_find", {N(0), N(-1)}).real, -4);
    EXPECT_EQ(Call("instance_nearest", {N(0), N(0), N(0)}).real, near->id);  // first of equal distances
    EXPECT_EQ(Call("instance_furthest", {N(0), N(0), N(-3)}).real, far->id);
    // An instance id is no valid target for this search, so nothing is found.
    EXPECT_EQ(Call("instance_nearest", {N(0), N(0), N(near->id)}).real, -4);
    // Three instances occupy positions 0 to 2, so 3 is just past the end.
    EXPECT_EQ(Call("instance_id_get", {N(3)}).real, -4);

    Instance_Change(tie, 0, false);  // the move into obj's lists waits for the flush
    EXPECT_EQ(Instance_Number(1), 1);
    // Only three instances exist. Until the flush the changed one counts twice for obj: once
    // through its old place under the child and once for the new object.
    EXPECT_EQ(Instance_Number(0), 4);
    Room_FlushDeferredLists();
    EXPECT_EQ(Instance_Number(0), 3);
    EXPECT_EQ(Instance_Number(1), 0);

    g_InstancesAsReferences = true;
    // Three instances can't supply a sixth, so this shows the "nothing found" result under the
    // references option.
    ScriptValue none = Call("instance_find", {N(0), N(5)});
    EXPECT_EQ(none.Kind(), static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_EQ(none.obj, nullptr);
}

TEST_F(Instances, InstanceCopyTakesANewIdAndNeedsAnInstance) {
    CInstance* source = Instance_CreateLayer(0, 4, 5, 1);
    int creates = 0;
    // The counter is installed after the source was created, so it counts the copy's create event
    // alone.
    BodyOf(1) = [&](CInstance*, CInstance*) { ++creates; };
    ScriptValue copied = Call("instance_copy", {N(1)}, source);
    CInstance* copy = Instance_FindById(static_cast<int32_t>(copied.real));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->x, 4);
    EXPECT_EQ(creates, 1);
    // Without a calling instance there is nothing to copy, and the result is -4.
    EXPECT_EQ(Call("instance_copy", {N(1)}, nullptr).real, -4);
}

TEST_F(Instances, DeactivateAllSparesTheCallerAndOneEventCanUndoIt) {
    CInstance* caller = Instance_CreateLayer(0, 0, 0, 1);
    CInstance* other = Instance_CreateLayer(0, 0, 0, 1);
    // The argument 1 asks for the caller to be spared.
    Call("instance_deactivate_all", {N(1)}, caller);
    EXPECT_TRUE(caller->IsLive());
    EXPECT_FALSE(other->IsLive());
    // A deactivated instance does not exist as far as scripts can tell, though it is still in the
    // room.
    EXPECT_FALSE(ZSL_instance_exists(caller, caller, other->id));

    // Both requests arrive before any flush. Afterwards the caller must stand once in the active
    // list and not in the inactive one, where only the other instance remains.
    Call("instance_deactivate_object", {N(caller->id)}, caller);
    Call("instance_activate_object", {N(caller->id)}, caller);
    Room_FlushDeferredLists();
    EXPECT_TRUE(caller->IsLive());
    EXPECT_EQ(Room_Current()->instances.active.count, 1);
    EXPECT_EQ(Room_Current()->instances.inactive.count, 1);
    EXPECT_EQ(Room_Current()->instances.inactive.first, other);

    Call("instance_activate_all", {});
    Room_FlushDeferredLists();
    EXPECT_EQ(Room_Current()->instances.active.count, 2);
}

TEST_F(Instances, RegionsUseBoxesToDeactivateAndPositionsToReactivate) {
    CInstance* touching = Instance_CreateLayer(0, 0, 0, 1);
    // The box is set by hand and its dirty flag cleared, so that the test uses these edges and not
    // ones computed from the instance.
    touching->bboxLeft = 100;
    touching->bboxRight = 110;
    touching->bboxTop = 0;
    touching->bboxBottom = 10;
    touching->instanceFlags &= ~INSTANCE_BBOX_DIRTY;
    CInstance* kept = Instance_CreateLayer(0, 0, 0, 1);
    kept->instanceFlags &= ~INSTANCE_BBOX_DIRTY;  // box 0,0,0,0 inside the region
    // The region spans 0 to 100, and its right edge meets the box's left edge at 100. The first
    // list spares instances by id, which is all that keeps the second one active.
    Instance_DeactivateRegionSpecial(nullptr, 0, 0, 100, 100, true, false, {static_cast<double>(kept->id)}, {});
    EXPECT_FALSE(touching->IsLive());  // R equal to the box's left touches
    EXPECT_TRUE(kept->IsLive());
    // The region lies far from the remaining instance; it goes because the second list names its
    // object.
    Instance_DeactivateRegionSpecial(nullptr, 500, 500, 1, 1, true, false, {}, {0});
    EXPECT_FALSE(kept->IsLive());  // removed by object anywhere

    touching->x = 300;  // without sprite and mask the position decides reactivation
    Instance_ActivateRegion(0, 0, 100, 100, true);
    EXPECT_FALSE(touching->IsLive());
    // The region now runs from 250 to 350 and contains the position 300, although the box set
    // earlier still begins at 100.
    Instance_ActivateRegion(250, 0, 100, 100, true);
    EXPECT_TRUE(touching->IsLive());
}

TEST_F(Instances, RoomRequestsAndTheirErrors) {
    // With the room from SetUp this makes ten, so the valid numbers are 0 to 9.
    for (int i = 1; i < 10; ++i) AddRoom(Record("more"));
    Room_SetOrder({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    Room_Goto(99);
    EXPECT_NE(g_LastError.find("Unexisting room number: 99"), std::string::npos) << g_LastError;
    EXPECT_EQ(g_RunState.pendingRoom, ROOM_CODE_QUIT);

    g_ErrorAborting = false;
    Room_Restart();
    Room_Goto(4);
    EXPECT_EQ(g_RunState.pendingRoom, 4);  // the last request wins
    // The next room is counted from the current room 0, not from the pending 4, which gives 1.
    ZSL_room_goto_next();
    EXPECT_EQ(g_RunState.pendingRoom, 1);

    g_RunState.pendingRoom = -1;
    // Makes the last room in the order the current one, so that there is no next room to go to.
    Room_Switch(9);
    g_LastError.clear();
    Room_GotoNext();
    EXPECT_NE(g_LastError.find("Moving to next room after the last room."), std::string::npos) << g_LastError;
    EXPECT_EQ(g_RunState.pendingRoom, ROOM_CODE_QUIT);
}

TEST_F(Instances, GameEndScriptsRunOnce) {
    int runs = 0;
    // The end script requests the end again from inside itself, and the test makes two requests as
    // well; the script must still run just once.
    BodyOf(4) = [&](CInstance*, CInstance*) {
        ++runs;
        Game_RequestEnd();  // a game-end script ending the game again
    };
    Game_SetEndScripts({4});
    Game_RequestEnd();
    Game_RequestEnd();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(g_RunState.pendingRoom, ROOM_CODE_END_GAME);
}

}  // namespace
