/*
 * Exercises an instance's state in a small world of declared objects: the setters and what they
 * derive, object changes, copying, targeting through InstanceIterator, saved records and access by
 * built-in variable name. Each test declares its objects, places instances on them and then
 * compares fields, flags and lists directly. Much of the state is global, such as the hooks, the
 * slot count and the deferred arrays, so the fixture sets up a fresh world for each test and the
 * order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/File/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstanceIterator.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Runner/Modules.h"

namespace {

class InstanceState : public ObjectWorld {
protected:
    void SetUp() override {
        // The base world comes first; the name tables and three variable slots for each instance
        // are added to it.
        ObjectWorld::SetUp();
        Variable_InitNameTables(4, 4, 0);
        g_InstanceSlotCount = 3;
    }
    void TearDown() override {
        ObjectWorld::TearDown();
        // The slot count is global and would otherwise carry over into tests that expect none.
        g_InstanceSlotCount = 0;
    }
    // Sprites 0 to 9 exist, sprite n having n frames.
    static void InstallSprites() {
        g_InstanceHooks.spriteFrameCount = [](int32_t sprite) { return sprite >= 0 && sprite < 10 ? sprite : -1; };
    }
};

TEST_F(InstanceState, SpeedAndDirectionStayInStep) {
    Declare(0, "obj");
    CInstance* i = Place(0);
    struct {
        float h, v, direction, speed;
    } fromComponents[] = {{3, -4, 53.130102f, 5}, {0, 2, 270, 2}, {0, -2, 90, 2}, {-1, 0, 180, 1}, {0, 0, 0, 0}};
    // Vertical speed grows downward while angles turn counterclockwise, so (3, -4) points up and
    // right: the angle is atan2(4, 3), about 53.13 degrees, and the speed is the square root of 9
    // + 16, which is 5. The last case shows that standing still gives direction 0.
    for (const auto& c : fromComponents) {
        i->SetHspeed(c.h);
        i->SetVspeed(c.v);
        EXPECT_FLOAT_EQ(i->direction, c.direction) << c.h << "," << c.v;
        EXPECT_EQ(i->speed, c.speed) << c.h << "," << c.v;  // exact: snapped to the whole number
    }
    // Direction is 0 after the last case, so this speed points right until the next call turns it
    // up. The exact 0 expected for hspeed needs rounding in the setter, as the floating-point
    // cosine of 90 degrees is not quite zero.
    i->SetSpeed(1);
    i->SetDirection(90);
    EXPECT_EQ(i->hspeed, 0.0f);
    EXPECT_EQ(i->vspeed, -1.0f);
    // A direction of -90 is stored as given and not turned into 270, while 450 below loses a full
    // turn and becomes 90.
    i->SetDirection(-90);
    EXPECT_EQ(i->direction, -90.0f);
    EXPECT_EQ(i->vspeed, 1.0f);
    i->SetDirection(450);
    EXPECT_EQ(i->direction, 90.0f);
}

TEST_F(InstanceState, SettersThatChangeNothingLeaveTheBoxClean) {
    Declare(0, "obj");
    CInstance* i = Place(0);
    // Static so that the lambda can count without a capture. It is reset on the next line because
    // a static outlives one run of the test.
    static int moved = 0;
    moved = 0;
    g_InstanceHooks.collisionTreeMarkMoved = [](CInstance*) { ++moved; };
    // Cleared by hand so that a setter that marks the box without need shows up.
    i->instanceFlags &= ~INSTANCE_BBOX_DIRTY;
    i->SetImageAngle(0);
    i->SetPosition(0, 0);
    i->SetMaskIndex(i->maskIndex);
    EXPECT_FALSE(i->instanceFlags & INSTANCE_BBOX_DIRTY);
    EXPECT_EQ(moved, 0);
    EXPECT_TRUE(i->instanceFlags & INSTANCE_PLAIN_DRAW);
    i->SetImageAngle(30);
    EXPECT_TRUE(i->instanceFlags & INSTANCE_BBOX_DIRTY);
    EXPECT_FALSE(i->instanceFlags & INSTANCE_PLAIN_DRAW);
    EXPECT_EQ(moved, 1);
    // Plain drawing comes back with the angle, so the flag follows the present values and is not
    // lost for good after one change.
    i->SetImageAngle(0);
    EXPECT_TRUE(i->instanceFlags & INSTANCE_PLAIN_DRAW);
    i->SetImageAlpha(0.5f);
    EXPECT_FALSE(i->instanceFlags & INSTANCE_PLAIN_DRAW);
}

TEST_F(InstanceState, SpriteChangeKeepsImageIndexWithinTheFrames) {
    InstallSprites();
    Declare(0, "obj");
    CInstance* i = Place(0);
    struct {
        float before;
        int32_t sprite;
        float after;
    } cases[] = {{4.7f, 3, 0}, {2.9f, 3, 2.9f}, {1.5f, 42, 0}};
    // With 3 frames, 4.7 lies past the end and restarts at 0, while 2.9 is still below 3 and
    // stays. Sprite 42 does not exist, which also resets the index.
    for (const auto& c : cases) {
        // Two cases in a row use sprite 3; going through -1 makes each of them a real change of
        // sprite.
        i->SetSpriteIndex(-1);
        i->imageIndex = c.before;
        i->SetSpriteIndex(c.sprite);
        EXPECT_FLOAT_EQ(i->imageIndex, c.after) << c.before << " with sprite " << c.sprite;
    }
    i->SetSpriteIndex(5);
    EXPECT_EQ(i->GetImageNumber(), 5);
    i->SetSpriteIndex(42);
    // The hook answers -1 for a missing sprite, but the instance reports 0 frames.
    EXPECT_EQ(i->GetImageNumber(), 0);
    // Alarms run from 0 to 11. Setting alarm 12 still returns the value given, while reading
    // outside the range gives -1.
    EXPECT_EQ(i->SetAlarm(12, 5), 5);
    EXPECT_EQ(i->GetAlarm(12), -1);
    EXPECT_EQ(i->GetAlarm(-1), -1);
}

TEST_F(InstanceState, ObjectDefaultsAndDeferredObjectChange) {
    InstallSprites();
    CObject* wall = Declare(0, "wall");
    // The visible flag is left out, so the new instance must come up solid and persistent but not
    // visible.
    wall->flags = OBJECT_SOLID | OBJECT_PERSISTENT;
    wall->spriteIndex = 4;
    wall->maskIndex = 2;
    wall->depth = 7;
    CObject* ghost = Declare(1, "ghost");
    ghost->spriteIndex = 3;
    ghost->depth = -5;
    CInstance* i = Place(0);
    EXPECT_EQ(i->spriteIndex, 4);
    EXPECT_EQ(i->maskIndex, 2);
    EXPECT_EQ(i->depth, 7);
    EXPECT_EQ(i->instanceFlags & (INSTANCE_SOLID | INSTANCE_VISIBLE | INSTANCE_PERSISTENT),
              INSTANCE_SOLID | INSTANCE_PERSISTENT);

    // instance_change: state now, lists at the flush.
    i->ChangeObject(1);
    // The second identical change must not queue the instance twice.
    i->ChangeObject(1);
    EXPECT_EQ(Instance_PendingObjectChange.count, 1);
    EXPECT_EQ(i->objectIndex, 1);
    EXPECT_EQ(i->spriteIndex, 3);
    EXPECT_EQ(i->depth, 7);  // the newer model keeps the depth
    EXPECT_EQ(i->instanceFlags & (INSTANCE_SOLID | INSTANCE_VISIBLE), INSTANCE_VISIBLE);
    // The old object's list still holds the instance, because lists move only at the flush.
    EXPECT_EQ(wall->instances->instance, i);
    InstanceIterator it;
    it.Init(1, nullptr, nullptr);
    EXPECT_EQ(it.Current(), i);  // found through the deferred array
    // These two calls carry out the flush by hand: move the instance to its new lists, then empty
    // the array.
    i->RelinkLists();
    Instance_PendingObjectChange.Clear();
    EXPECT_EQ(wall->instances, nullptr);
    EXPECT_EQ(ghost->instances->instance, i);

    // The older model takes the object's depth as well, and that change waits in its own deferred
    // array. The global is put back at once for the code that follows.
    g_InstanceNewerModel = false;
    i->ChangeObject(0);
    g_InstanceNewerModel = true;
    EXPECT_EQ(i->depth, 7);
    EXPECT_TRUE(Instance_PendingDepthChange.Contains(i));
    // Deletion must take the instance out of the deferred arrays, or a later flush would follow a
    // dangling pointer.
    delete i;
    EXPECT_FALSE(Instance_PendingDepthChange.Contains(i));
    EXPECT_EQ(Instance_PendingObjectChange.count, 0);
}

TEST_F(InstanceState, AssignCopiesTheSourceButKeepsItsOwnPathStart) {
    Declare(0, "obj");
    CInstance* source = Place(0);
    source->x = 10;
    source->SetAlarm(3, 9);
    source->instanceFlags |= INSTANCE_SOLID | INSTANCE_ON_LAYER;
    // The setter limits 1.5 to 1, which is the position the copy is expected to hold.
    source->SetPathPosition(1.5f);
    source->SetPathXStart(100);
    *source->FindOrAllocSlot(1) = ScriptValue::Real(42);
    auto* copy = new CInstance(0, 0, 0, 0, false);
    // Gives the copy a path start of its own before the assignment, so that keeping 7 can be told
    // from taking the source's 100.
    copy->SetPathXStart(7);
    copy->Assign(source, true);
    EXPECT_EQ(copy->id, source->id);
    // All flags are copied, the on-layer bit included, whereas ReadState keeps the reader's own.
    EXPECT_EQ(copy->instanceFlags, source->instanceFlags);
    EXPECT_EQ(copy->x, 10);
    EXPECT_EQ(copy->GetAlarm(3), 9);
    EXPECT_EQ(copy->path->position, 1.0f);
    EXPECT_EQ(copy->path->xStart, 7);
    EXPECT_EQ(copy->FindSlot(1)->real, 42);
    delete copy;
    // Once the copy is deleted, the object's list must hold the source alone, with no node left
    // behind.
    EXPECT_EQ(Object_Data(0)->allInstances->instance, source);
    EXPECT_EQ(Object_Data(0)->allInstances->next, nullptr);
}

TEST_F(InstanceState, TargetsAndIteration) {
    Declare(0, "parent");
    Declare(1, "child", 0);
    Declare(2, "other");
    // Called once all objects are declared and before any instance is placed; target 0 below finds
    // the child's instance through its parent.
    Complete();
    CInstance* p = Place(0);
    CInstance* c = Place(1);
    // Depth -10 sorts this instance ahead of the two placed earlier.
    CInstance* o = Place(2, -10);
    auto collect = [&](int32_t target, CInstance* self = nullptr, CInstance* other = nullptr) {
        std::vector<CInstance*> out;
        InstanceIterator it;
        it.Init(target, self, other);
        for (CInstance* at = it.Current(); at; it.Next(), at = it.Current()) out.push_back(at);
        return out;
    };
    EXPECT_EQ(collect(0), (std::vector<CInstance*>{p, c}));
    EXPECT_EQ(collect(1), (std::vector<CInstance*>{c}));
    EXPECT_EQ(collect(TARGET_ALL), (std::vector<CInstance*>{o, p, c}));  // by depth, then creation order
    EXPECT_EQ(collect(TARGET_SELF, c, o), (std::vector<CInstance*>{c}));
    EXPECT_EQ(collect(TARGET_OTHER, c, o), (std::vector<CInstance*>{o}));
    EXPECT_EQ(collect(c->id), (std::vector<CInstance*>{c}));
    // No object has index 77 and no instance has id 199999; both end the iteration at once, as
    // does the target for none.
    for (int32_t nothing : {TARGET_NOONE, 77, 199999}) EXPECT_TRUE(collect(nothing).empty()) << nothing;
    EXPECT_TRUE(collect(TARGET_SELF).empty());

    // The deferred arrays match by exact object index: a reactivated child is found through its own
    // object, not its parent's (its parent's list already holds it).
    Instance_PendingActivation.Add(c);
    // The instance comes once from its object's list and once from the activation array: the
    // iterator does not remove duplicates.
    EXPECT_EQ(collect(1), (std::vector<CInstance*>{c, c}));
    EXPECT_EQ(collect(0), (std::vector<CInstance*>{p, c}));
}

TEST_F(InstanceState, SavedRecordRoundTrips) {
    Declare(0, "plain");
    CObject* solid = Declare(1, "solid");
    solid->flags |= OBJECT_SOLID;
    CInstance* saved = Place(0);
    saved->x = 12.5f;
    saved->SetHspeed(3);
    saved->SetAlarm(11, 4);
    // The object is not solid, so setting the flag by hand shows later whether the object or the
    // record decides it.
    saved->instanceFlags |= INSTANCE_SOLID | INSTANCE_PERSISTENT;
    saved->bboxLeft = 1;
    saved->bboxRight = 2;
    saved->bboxTop = 3;
    saved->bboxBottom = 4;
    saved->instanceFlags &= ~INSTANCE_BBOX_DIRTY;  // a dirty box would be recomputed before writing
    saved->layerId = 9;
    *saved->FindOrAllocSlot(0) = ScriptValue::Real(5);
    // Slot 1 is left unset between the two, so the record also carries a value that was never
    // assigned.
    ScriptValue_SetString(saved->FindOrAllocSlot(2), "hello");

    Buffer_Standard buffer(16, eBuffer_Grow, 1);
    saved->WriteState(&buffer);
    // Field 44, the path flag, is 0 and the layer id follows it at once.
    BufferValue word;
    // 43 four-byte values come first: 4 for id, flags, object and sprite, 6 for the image, 3 for
    // blend, mask and depth, 13 for motion, 4 for the box, 1 for persistence and 12 alarms.
    ASSERT_TRUE(buffer.Peek(4 * 43, eBuffer_S32, word));
    EXPECT_EQ(word.AsInteger(), 0);
    ASSERT_TRUE(buffer.Peek(4 * 44, eBuffer_S32, word));
    EXPECT_EQ(word.AsInteger(), 9);
    // The box starts after the first 26 of those values: 4 + 6 + 3 + 13.
    ASSERT_TRUE(buffer.Peek(4 * 26, eBuffer_S32, word));  // bounding box: left, right, top, bottom
    EXPECT_EQ(word.AsInteger(), 1);
    ASSERT_TRUE(buffer.Peek(4 * 27, eBuffer_S32, word));
    EXPECT_EQ(word.AsInteger(), 2);

    buffer.Seek(eBuffer_SeekStart, 0);
    auto* loaded = new CInstance(0, 0, 0, 0, false);
    // Set before the read because the saved instance lacks it, so finding it afterwards proves it
    // was kept.
    loaded->instanceFlags |= INSTANCE_ON_LAYER;
    ASSERT_TRUE(loaded->ReadState(&buffer, true));
    EXPECT_EQ(loaded->id, saved->id);
    EXPECT_EQ(loaded->x, 12.5f);
    EXPECT_EQ(loaded->hspeed, 3);
    EXPECT_EQ(loaded->GetAlarm(11), 4);
    // Solid and visible follow the object, persistent the record.
    EXPECT_FALSE(loaded->instanceFlags & INSTANCE_SOLID);
    EXPECT_TRUE(loaded->instanceFlags & INSTANCE_PERSISTENT);
    EXPECT_TRUE(loaded->instanceFlags & INSTANCE_ON_LAYER);  // kept from before the read
    EXPECT_EQ(loaded->bboxBottom, 4);
    // A path flag of 0 must not create a path.
    EXPECT_EQ(loaded->path, nullptr);
    EXPECT_EQ(loaded->layerId, 9);
    EXPECT_EQ(loaded->FindSlot(0)->real, 5);
    EXPECT_STREQ(ScriptValue_GetCString(loaded->FindSlot(2)), "hello");
    // The loaded instance is registered behind the saved one in the object's list.
    EXPECT_EQ(Object_Data(0)->instances->next->instance, loaded);
    EXPECT_EQ(console.text.find("WARNING!"), std::string::npos);
    delete loaded;
}

TEST_F(InstanceState, SavedRecordEdges) {
    Declare(0, "obj");
    CInstance* saved = Place(0);
    saved->instanceFlags |= INSTANCE_DEACTIVATED;
    saved->SetPathPosition(0.5f);
    // Written straight to the field, since the setter would have limited it.
    saved->path->position = 1.5f;  // as a damaged or foreign save might hold it
    Buffer_Standard buffer(16, eBuffer_Grow, 1);
    saved->WriteState(&buffer);
    // The full record length, compared below with where the read stops.
    const int written = buffer.m_UsedSize;

    // A deactivated instance read into the current room stays out of the object's lists; the path
    // position is clamped.
    buffer.Seek(eBuffer_SeekStart, 0);
    auto* loaded = new CInstance(0, 0, 0, 0, false);
    ASSERT_TRUE(loaded->ReadState(&buffer, true));
    EXPECT_EQ(Object_Data(0)->instances->next, nullptr);
    EXPECT_EQ(loaded->path->position, 1.0f);
    delete loaded;

    // Another slot count: the warning, and every value is still read.
    g_InstanceSlotCount = 2;
    buffer.Seek(eBuffer_SeekStart, 0);
    loaded = new CInstance(0, 0, 0, 0, false);
    // The record holds three values and the game now has two slots: the third is read and dropped,
    // and the load still succeeds.
    EXPECT_TRUE(loaded->ReadState(&buffer, false));
    EXPECT_EQ(buffer.m_Position, written);
    EXPECT_NE(console.text.find("WARNING! game_load variable mismatch - unpredictable results!"), std::string::npos);
    delete loaded;

    // A record that runs short is refused and changes nothing.
    Buffer_Standard shortBuffer(16, eBuffer_Grow, 1);
    // Only the id is present, so the very next read runs short.
    shortBuffer.Write(eBuffer_S32, BufferValue::Int(100123));
    shortBuffer.Seek(eBuffer_SeekStart, 0);
    loaded = new CInstance(0, 0, 5, 0, false);
    EXPECT_FALSE(loaded->ReadState(&shortBuffer, true));
    // The id 100123 was read but never taken over.
    EXPECT_EQ(loaded->id, 5);
    delete loaded;
}

TEST_F(InstanceState, BuiltinVariablesGoThroughTheInstanceOperations) {
    Variable_InitBuiltins(Runner_Modules());
    Declare(0, "obj");
    CInstance* i = Place(0);
    // Both helpers look the variable up by name, as a way in that does not touch the instance's
    // fields directly.
    auto write = [&](const char* name, double value) {
        ScriptValue v = ScriptValue::Real(value);
        EXPECT_TRUE(Variable_SetValue(i, Variable_FindBuiltin(name), ARRAY_INDEX_NONE, &v)) << name;
    };
    auto read = [&](const char* name) {
        ScriptValue out;
        EXPECT_TRUE(Variable_GetValue(i, Variable_FindBuiltin(name), ARRAY_INDEX_NONE, &out));
        return out.real;
    };
    write("hspeed", 3);
    write("vspeed", -4);
    EXPECT_EQ(read("speed"), 5);
    EXPECT_NEAR(read("direction"), 53.1301, 1e-4);
    write("image_xscale", 2);
    EXPECT_FALSE(i->instanceFlags & INSTANCE_PLAIN_DRAW);
    write("depth", -3);
    // Writing the depth queues the instance to be sorted later instead of moving it within the
    // room list now.
    EXPECT_TRUE(Instance_PendingDepthChange.Contains(i));
    // The instance has no path yet, which reads as index -1.
    EXPECT_EQ(read("path_index"), -1);
    write("path_position", 2);
    EXPECT_EQ(read("path_position"), 1);
    // The second argument is the object and the third the event number; 0 and 4 differ so that a
    // swap would show.
    Event_SetCurrent(EVENT_ALARM, 0, 4);
    EXPECT_EQ(read("event_type"), EVENT_ALARM);
    EXPECT_EQ(read("event_number"), 4);
    EXPECT_EQ(read("event_object"), 0);
    // Undoes the Variable_InitBuiltins call at the top, which the fixture does not make.
    Variable_FreeBuiltins();
}

}  // namespace
