/*
 * Exercises instance records end to end against a small room with a few objects: creation
 * defaults, motion, built-in accessors, object and room lists, id lookup, and reads and writes
 * through a target number. The tests build instances with the fixture's Create, change them
 * through fields, methods or the built-in variable table, and then check every list or lookup that
 * should have followed. Object 1 is a child of object 0 and object 2 stands outside that family,
 * which the list and target tests rely on. Hooks are global, so tests that install callbacks keep
 * their results in static variables and reset them at the start.
 */
#include "Files/Object/Instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Object/InstanceFixture.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/Runner/Modules.h"

namespace {

class InstanceRecords : public RoomFixture {
protected:
    // The fixture's own set-up runs first, then the built-in table is filled; Read and Write look
    // names up in it.
    void SetUp() override {
        RoomFixture::SetUp();
        Variable_InitBuiltins(Runner_Modules());
        Variable_InitNameTables(4, 4, 0);
        g_InstanceSlotCount = 4;
    }
    // The base tear-down comes before Variable_FreeBuiltins, so the room and its instances are
    // taken down while the built-in table still exists.
    void TearDown() override {
        RoomFixture::TearDown();
        Variable_FreeBuiltins();
        RuntimeHooks_Reset();
    }
    // A failed read is reported with the variable's name but does not stop the test, as
    // EXPECT_TRUE only records the failure. ARRAY_INDEX_NONE reads a plain variable; pass an index
    // for an array such as alarm.
    static double Read(CInstance* instance, const char* name, int32_t index = ARRAY_INDEX_NONE) {
        ScriptValue out;
        EXPECT_TRUE(Variable_GetValue(instance, Variable_FindBuiltin(name), index, &out)) << name;
        return out.real;
    }
    static void Write(CInstance* instance, const char* name, double value) {
        ScriptValue v = ScriptValue::Real(value);
        EXPECT_TRUE(Variable_SetValue(instance, Variable_FindBuiltin(name), ARRAY_INDEX_NONE, &v)) << name;
    }
};

TEST_F(InstanceRecords, NewInstanceStartsFromTheDefaults) {
    CInstance* instance = Create(2, 100001);
    // Each value is read by name through the built-in getters, so a wrong getter fails here as
    // well as a wrong default.
    struct {
        const char* name;
        double value;
    } cases[] = {{"image_xscale", 1},        {"image_blend", 0xFFFFFF},
                 {"gravity_direction", 270}, {"image_alpha", 1},
                 {"image_speed", 1},         {"layer", -1},
                 {"object_index", 2},        {"id", 100001}};
    for (const auto& c : cases) EXPECT_EQ(Read(instance, c.name), c.value) << c.name;
    EXPECT_EQ(Read(instance, "alarm", 0), -1);
    // Alarms 0 and 11 are checked so that a fill which stops early shows up.
    EXPECT_EQ(Read(instance, "alarm", 11), -1);
    EXPECT_EQ(instance->objectKind, OBJECT_KIND_INSTANCE);
    EXPECT_GE(instance->tableIndex, 0);
    EXPECT_EQ(instance->creationStamp, g_EventStamp);
}

TEST_F(InstanceRecords, MotionStaysConsistent) {
    CInstance* instance = Create(2, 100001);
    // The y axis points down, so 90 degrees at speed 2 gives vspeed -2. The cosine of 90 degrees
    // is not exactly zero in floating point, hence the tolerance on hspeed.
    instance->AddMotion(90, 2);
    EXPECT_NEAR(instance->hspeed, 0, 1e-6);
    EXPECT_FLOAT_EQ(instance->vspeed, -2);
    EXPECT_FLOAT_EQ(instance->speed, 2);
    EXPECT_FLOAT_EQ(instance->direction, 90);

    // Writing the components must update the polar pair: 3 and 4 give speed 5. Writing direction
    // 180 must then keep that speed and rebuild the components as -5 and 0.
    Write(instance, "hspeed", 3);
    Write(instance, "vspeed", 4);
    EXPECT_FLOAT_EQ(Read(instance, "speed"), 5);
    Write(instance, "direction", 180);
    EXPECT_FLOAT_EQ(Read(instance, "hspeed"), -5);
    EXPECT_FLOAT_EQ(Read(instance, "vspeed"), 0);
}

TEST_F(InstanceRecords, AccessorPropertiesForInstanceBuiltinsOnly) {
    // Static because the hook lambda captures nothing; it is cleared below so that a repeated run
    // starts from an empty list.
    static std::vector<BuiltinGetter> made;
    made.clear();
    g_RuntimeHooks.createAccessor = [](BuiltinGetter getter, BuiltinSetter) -> VLObjectBase* {
        made.push_back(getter);
        return VLObjectBase_Alloc(0, VALUE_UNSET, false);
    };
    GC_SetEnabled(true);
    CInstance* instance = Create(2, 100001);
    GC_SetEnabled(false);
    // Rebuilds the expected set independently, as the table entries that Variable_IsGlobalBuiltIn
    // rejects. The creation above must have asked for exactly one accessor for each of them.
    std::vector<std::string> perInstance;
    for (int32_t i = 0; i < Variable_BuiltinCount(); ++i) {
        if (!Variable_IsGlobalBuiltIn(Variable_BuiltinEntry(i).name))
            perInstance.push_back(Variable_BuiltinEntry(i).name);
    }
    EXPECT_EQ(made.size(), perInstance.size());
    // Every instance built-in is one of them; a global one outside the table (such as
    // "working_directory") is too, as the table is exact.
    EXPECT_GE(perInstance.size(), static_cast<size_t>(Variable_InstanceBuiltinCount));
    EXPECT_NE(std::find(perInstance.begin(), perInstance.end(), "working_directory"), perInstance.end());
    EXPECT_TRUE(instance->HasVariable("x"));
    EXPECT_FALSE(instance->HasVariable("room"));
    GC_FreeAll();
}

TEST_F(InstanceRecords, ObjectListsFollowParents) {
    // The child is created first, so it comes first in object 0's list: lists keep the order of
    // insertion, and an instance of object 1 is also listed under its parent.
    CInstance* child = Create(1, 100001);
    CInstance* parent = Create(0, 100002);
    EXPECT_EQ(Object_Data(0)->allInstances->instance, child);
    EXPECT_EQ(Object_Data(0)->allInstances->next->instance, parent);
    EXPECT_EQ(Object_Data(1)->allInstances->instance, child);
    EXPECT_EQ(Object_Data(1)->allInstances->next, nullptr);
    // Changing objectIndex alone moves nothing; RelinkLists takes the instance out of the lists of
    // objects 1 and 0 and enters it under object 2.
    child->objectIndex = 2;
    child->RelinkLists();
    EXPECT_EQ(Object_Data(0)->allInstances->instance, parent);
    EXPECT_EQ(Object_Data(2)->allInstances->instance, child);
    // Deleting the instance must clear both the object list and the id map.
    delete parent;
    EXPECT_EQ(Object_Data(0)->allInstances, nullptr);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
}

// The id map finds every live instance through removals that move their neighbours in the table,
// and while shutdown deletes them all, when a deletion may still look others up.
TEST_F(InstanceRecords, IdMapFindsEveryLiveInstanceThroughRemovalsAndShutdown) {
    static std::vector<int32_t> live;
    static int missed = 0;
    live.clear();
    missed = 0;
    std::vector<CInstance*> made;
    for (int32_t i = 0; i < 3000; ++i) {
        // Odd i gives neighbouring ids from 100002 to 103000, even i gives ids from 300000 upwards
        // in steps of 8192. The ranges do not overlap, so no id is used twice.
        const int32_t id = i % 2 ? 100001 + i : 300000 + i * 4096;  // runs of neighbours and far strides
        made.push_back(Create(2, id, false));
    }
    // Deletes every third instance, 1000 of the 3000, so that the remaining ids must be found
    // across the gaps.
    for (size_t i = 0; i < made.size(); i += 3) {
        const int32_t id = made[i]->id;
        delete made[i];
        made[i] = nullptr;
        EXPECT_EQ(Instance_FindById(id), nullptr) << id;
    }
    for (CInstance* instance : made) {
        if (!instance) continue;
        EXPECT_EQ(Instance_FindById(instance->id), instance) << instance->id;
        live.push_back(instance->id);
    }
    // Called as an instance leaves during the shutdown. Its id is struck off first, then each id
    // still on the list must be found; a miss is counted rather than reported, which keeps about
    // two million lookups quiet.
    g_InstanceHooks.collisionTreeRemove = [](CInstance* leaving) {
        auto at = std::find(live.begin(), live.end(), leaving->id);
        if (at != live.end()) live.erase(at);
        for (int32_t id : live) missed += Instance_FindById(id) == nullptr;
    };
    Instance_DeleteAll();
    // The hook must be gone before another instance is created, or later removals would still run
    // it.
    InstanceHooks_Reset();
    EXPECT_TRUE(live.empty()) << live.size() << " instances outlived the shutdown";
    EXPECT_EQ(missed, 0) << "lookups during the shutdown missed live instances";
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    // Id 100002 belonged to i = 1, which lived until the shutdown. Creating it again shows that
    // the emptied map accepts a former id.
    CInstance* again = Create(2, 100002, false);
    EXPECT_EQ(Instance_FindById(100002), again);
}

TEST_F(InstanceRecords, RoomListIsAscendingByDepthAfterEquals) {
    InstanceList list;
    std::vector<CInstance*> made;
    // Depths 5, -1, 5, 10 must come out as -1, 5, 5, 10, and the two equal ones must keep their
    // order of insertion: made[0] before made[2].
    for (float depth : {5.0f, -1.0f, 5.0f, 10.0f}) {
        CInstance* instance = Create(2, 100010 + static_cast<int>(made.size()), false);
        instance->depth = depth;
        InstanceList_AddByDepth(&list, instance);
        made.push_back(instance);
    }
    std::vector<CInstance*> order;
    for (CInstance* at = list.first; at; at = at->nextInRoom) order.push_back(at);
    EXPECT_EQ(order, (std::vector<CInstance*>{made[1], made[0], made[2], made[3]}));
    // Removing from the middle must join the neighbours; removing the rest must reset both ends of
    // the list.
    InstanceList_Remove(&list, made[0]);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(made[1]->nextInRoom, made[2]);
    for (CInstance* at : {made[1], made[2], made[3]}) InstanceList_Remove(&list, at);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
}

TEST_F(InstanceRecords, UnlistedInstanceLeavesTheRoomCountAlone) {
    CInstance* listed = Create(2, 100001);
    // The last argument false keeps the instance out of the room's active list, though it still
    // has an object and an id.
    CInstance* unlisted = Create(2, 100002, false);
    ASSERT_EQ(m_room.active.count, 1);

    // Removing an instance that is not in the list must return false and leave the count and both
    // ends alone. RelinkLists must not disturb them either, as it concerns the object lists.
    EXPECT_FALSE(InstanceList_Remove(&m_room.active, unlisted));
    unlisted->objectIndex = 1;
    unlisted->RelinkLists();
    EXPECT_EQ(m_room.active.count, 1);
    EXPECT_EQ(m_room.active.first, listed);
    EXPECT_EQ(m_room.active.last, listed);
    EXPECT_EQ(unlisted->nextInRoom, nullptr);
    EXPECT_EQ(Object_Data(1)->allInstances->instance, unlisted);

    // The only member of a list is its head: removing it empties the list.
    EXPECT_TRUE(InstanceList_Remove(&m_room.active, listed));
    EXPECT_EQ(m_room.active.count, 0);
    EXPECT_EQ(m_room.active.first, nullptr);
    // A second removal finds nothing, so the count stays at 0 instead of going below it.
    EXPECT_FALSE(InstanceList_Remove(&m_room.active, listed));
    EXPECT_EQ(m_room.active.count, 0);
}

TEST_F(InstanceRecords, TargetReadsAndWrites) {
    CInstance* only = Create(1, 100001);
    ScriptValue out;
    const int32_t x = Variable_FindBuiltin("x");
    only->x = 12;
    // Through the parent object, by id, and for all.
    for (int32_t target : {0, 1, 100001, -3}) {
        EXPECT_TRUE(Variable_TryGetFromTarget(target, x, ARRAY_INDEX_NONE, &out)) << target;
        EXPECT_EQ(out.real, 12);
    }
    // Object 2 has no instance yet, so the read fails.
    EXPECT_FALSE(Variable_TryGetFromTarget(2, x, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(Variable_TargetNotFound, 1);

    // A deactivated instance is still read by id, but not through all.
    only->instanceFlags |= INSTANCE_DEACTIVATED;
    EXPECT_TRUE(Variable_TryGetFromTarget(100001, x, ARRAY_INDEX_NONE, &out));
    EXPECT_FALSE(Variable_TryGetFromTarget(-3, x, ARRAY_INDEX_NONE, &out));
    only->instanceFlags = 0;

    // An instance created this step waits in the deferred array.
    CInstance* fresh = Create(2, 100002, false);
    fresh->x = 40;
    Instance_PendingObjectChange.Add(fresh);
    EXPECT_TRUE(Variable_TryGetFromTarget(2, x, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, 40);

    ScriptValue seven = ScriptValue::Real(7);
    // Writes slot 3 on the instances of object 2 and reads it back through the same target.
    EXPECT_TRUE(Variable_SetSlotOnTarget(2, 3, ARRAY_INDEX_NONE, &seven));
    EXPECT_TRUE(Variable_GetSlotFromTarget(2, 3, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, 7);
    Object_Insert(new CObject(3, "obj_empty", -1));
    // Writing a slot on an object without instances still reports success, while reading it back
    // fails because there is nothing to read from.
    EXPECT_TRUE(Variable_SetSlotOnTarget(3, 3, ARRAY_INDEX_NONE, &seven));
    EXPECT_FALSE(Variable_GetSlotFromTarget(3, 3, ARRAY_INDEX_NONE, &out));
    // An instance id resolves to the name of its object, and a number that fits no target gets a
    // placeholder, not null.
    EXPECT_STREQ(Variable_TargetObjectName(100002), "obj_other");
    EXPECT_STREQ(Variable_TargetObjectName(-7), "<unknown_object>");
}

TEST_F(InstanceRecords, WritingThroughATargetWithoutInstancesIsFatal) {
    static int ended = 0;
    ended = 0;
    g_Headless = true;
    g_ErrorHooks.isLaunchedGame = [] { return true; };
    // Replacing endGame lets the test count the fatal exit and carry on to look at the message.
    g_ErrorHooks.endGame = [] { ++ended; };
    // The object table takes ownership of the record, so the test does not delete it.
    Object_Insert(new CObject(3, "obj_empty", -1));
    ScriptValue one = ScriptValue::Real(1);
    Variable_SetOnTarget(3, Variable_FindBuiltin("x"), ARRAY_INDEX_NONE, &one);
    EXPECT_EQ(ended, 1);
    EXPECT_NE(g_LastError.find("Unable to find any instance for object index '3' name 'obj_empty'"), std::string::npos);
    ErrorHooks_Reset();
}

TEST(RectEllipse, PointsInsideTheInscribedEllipse) {
    // The ellipse has its centre at (5, 2) and radii 5 and 2. (10, 2) gives 1 + 0 and lies on the
    // edge, which counts as inside; the corner (10, 4) gives 1 + 1 and is outside.
    const IntRect rect{0, 0, 10, 4};
    EXPECT_TRUE(Rect_PointInEllipse(rect, 5, 2));
    EXPECT_TRUE(Rect_PointInEllipse(rect, 10, 2));
    EXPECT_FALSE(Rect_PointInEllipse(rect, 10, 4));
    EXPECT_FALSE(Rect_PointInEllipse(IntRect{0, 0, 1, 10}, 0, 5));
}

}  // namespace
