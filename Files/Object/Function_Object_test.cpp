/*
 * Calls the object, event and alarm built-ins by name through the function table and checks what
 * they return and what they leave behind in the object records. Each test declares its objects,
 * places instances where it needs them and then makes its calls. The effects are read from the
 * all-instances lists, the event list, the collision pairs, the last error and the console text.
 * Deleting the placed instances inside a test shows whether a built-in left a list entry behind.
 */
#include "Files/Object/Function_Object.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Object/ObjectTestWorld.h"

namespace {

class ObjectBuiltins : public ObjectWorld {
protected:
    // The world comes up before the tables are added, and TearDown takes the two down in the
    // opposite order.
    void SetUp() override {
        ObjectWorld::SetUp();
        for (BuiltinTable table : {Object_Builtins, Object_LegacyDepthGetter, Object_PropertyBuiltins,
                                   Object_LegacyDepthSetter, Object_EditBuiltins}) {
            Function_AddTable(table);
        }
        Function_AddTable(Event_Builtins);
        Function_AddTable(Alarm_Builtins);
    }
    void TearDown() override {
        Function_FreeAll();
        ObjectWorld::TearDown();
    }
    // Calls a built-in by name with real arguments, as compiled code does.
    ScriptValue Call(const char* name, std::initializer_list<double> arguments, CInstance* self = nullptr) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        std::vector<ScriptValue> args;
        for (double a : arguments) args.push_back(ScriptValue::Real(a));
        ScriptValue result;
        // One instance serves as both self and other, and null stands for a call without a calling
        // instance. A string result is left to the caller to free, as the object_get_name check
        // does.
        Function_Record(index)->function(result, self, self, static_cast<int>(args.size()), args.data());
        return result;
    }
    // The instances an object's all-instances list holds.
    static std::vector<CInstance*> Listed(int32_t object) {
        std::vector<CInstance*> out;
        for (InstanceNode* node = Object_Data(object)->allInstances; node; node = node->next)
            out.push_back(node->instance);
        return out;
    }
};

TEST_F(ObjectBuiltins, GettersOfMissingObjectsAndReportedErrors) {
    CObject* a = Declare(0, "A");
    Declare(1, "B", 0);
    a->depth = 5;
    a->flags |= OBJECT_SOLID;
    Complete();
    struct {
        const char* name;
        double object, expected;
    } cases[] = {
        {"object_get_depth", 0, 5}, {"object_get_depth", 9, -1}, {"object_get_solid", 0, 1},
        {"object_get_solid", 9, 0}, {"object_get_parent", 1, 0}, {"object_get_sprite", 9, -1},
        {"object_exists", 1, 1},    {"object_exists", -4, 0},    {"object_get_visible", 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call(c.name, {c.object}).real, c.expected) << c.name << "(" << c.object << ")";
    ScriptValue name = Call("object_get_name", {7});
    EXPECT_STREQ(ScriptValue_GetCString(&name), "<undefined>");
    ScriptValue_Free(&name);
    EXPECT_EQ(Call("object_is_ancestor", {1, 0}).real, 1);
    EXPECT_EQ(Call("object_is_ancestor", {0, 1}).real, 0);

    // Object 1 already has object 0 as its parent, so putting 0 under 1 would close a loop. Each
    // refusal is reported without setting the abort flag.
    struct {
        const char* name;
        std::initializer_list<double> args;
        const char* message;
    } errors[] = {
        {"object_delete", {9}, "Trying to delete non-existing object."},
        {"object_set_parent", {0, 9}, "Setting a non-existing parent."},
        {"object_set_parent", {0, 1}, "Creating a cycle in the parent relation."},
    };
    for (const auto& e : errors) {
        // Cleared each round, so that a message left by the round before cannot satisfy the check.
        g_LastError.clear();
        Call(e.name, e.args);
        EXPECT_NE(g_LastError.find(e.message), std::string::npos) << e.name << ": " << g_LastError;
        EXPECT_FALSE(g_ErrorAborting);
    }
    EXPECT_EQ(Call("object_delete", {9}).real, 0);
    EXPECT_EQ(a->parentIndex, -1);  // the refused cycle left the parent as it was
    g_LastError.clear();
    Call("object_set_parent", {0, 0});
    EXPECT_TRUE(g_LastError.empty());
    Call("object_event_add", {0, 3, 0, 0});
    EXPECT_NE(console.text.find("object_event_add :: deprecated function\n"), std::string::npos);
}

// C has no step event of its own. Under B it takes B's, so the step list names both objects and
// C's instance runs B's body; parent -1 takes the event away again.
TEST_F(ObjectBuiltins, NewParentGivesItsEventsToInstancesAtTheNextStep) {
    CObject* b = Declare(0, "B");
    Declare(1, "C");
    b->AddEvent(EVENT_STEP, 0, 0);
    Complete();
    CInstance* c = Place(1);
    int runs = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) { ++runs; };
    Call("object_set_parent", {1, 0});
    EXPECT_EQ(Object_EventList(EVENT_STEP, 0), (std::vector<int32_t>{0, 1}));
    Instance_PerformEvent(c, c, EVENT_STEP, 0);
    EXPECT_EQ(runs, 1);
    Call("object_set_parent", {1, -1});
    EXPECT_FALSE(Object_Data(1)->HasEvent(EVENT_STEP, 0));
}

// The instances listed under an object move with it when its parent changes, so that deleting
// them later leaves no list pointing at them.
TEST_F(ObjectBuiltins, ParentChangeMovesInstancesBetweenAncestorLists) {
    Declare(0, "old");
    Declare(1, "new");
    Declare(2, "child", 0);
    Declare(3, "grandchild", 2);
    Complete();
    CInstance* c = Place(2);
    CInstance* g = Place(3);
    // An instance is listed under its own object and under the ancestors too, so object 0 lists
    // both although neither was placed as object 0.
    EXPECT_EQ(Listed(0), (std::vector<CInstance*>{c, g}));
    Call("object_set_parent", {2, 1});
    EXPECT_TRUE(Listed(0).empty());
    EXPECT_EQ(Listed(1), (std::vector<CInstance*>{c, g}));
    delete g;
    delete c;
    EXPECT_TRUE(Listed(1).empty());
    EXPECT_TRUE(Listed(2).empty());
}

TEST_F(ObjectBuiltins, DeletingAnObjectLeavesNoLinkToItsRecord) {
    CObject* parent = Declare(0, "parent");
    Declare(1, "doomed", 0);
    Declare(2, "child", 1);
    CObject* other = Declare(3, "other");
    other->AddEvent(EVENT_COLLISION, 1, 0);
    parent->AddEvent(EVENT_STEP, 0, 1);
    Complete();
    CInstance* doomed = Place(1);
    CInstance* child = Place(2);
    ASSERT_EQ(Object_CollisionPairs().size(), 2u);  // other-doomed, other-child
    EXPECT_EQ(Call("object_delete", {1}).real, 1);
    EXPECT_FALSE(Object_Exists(1));
    // The instance outlives its record: the pointer is cleared while the number stays 1.
    EXPECT_EQ(doomed->object, nullptr);
    EXPECT_EQ(doomed->objectIndex, 1);
    // With object 1 gone the child no longer descends from object 0, so it leaves that list too
    // but stays in the list of object 2.
    EXPECT_TRUE(Listed(0).empty());
    EXPECT_EQ(Listed(2), (std::vector<CInstance*>{child}));
    EXPECT_EQ(Object_Data(2)->parent, nullptr);
    ASSERT_EQ(Object_CollisionPairs().size(), 1u);
    EXPECT_EQ(Object_CollisionPairs()[0].second, 2);
    // The objectless instance runs no events; deleting it touches no record.
    int runs = 0;
    BodyOf(1) = [&](CInstance*, CInstance*) { ++runs; };
    EXPECT_FALSE(Instance_PerformEvent(doomed, doomed, EVENT_STEP, 0));
    EXPECT_EQ(runs, 0);
    delete doomed;
    delete child;
    EXPECT_TRUE(Listed(2).empty());
    // The count still takes in the deleted object's place, 4 rather than 3.
    EXPECT_EQ(Object_Count(), 4);
}

TEST_F(ObjectBuiltins, AlarmsOfTheCallingInstance) {
    Declare(0, "obj");
    CInstance* i = Place(0);
    Call("alarm_set", {2, 30}, i);
    // Index 12 is out of range: the write is dropped, and the read below gives -1, the value a
    // fresh alarm also has.
    Call("alarm_set", {12, 5}, i);
    EXPECT_EQ(Call("alarm_get", {2}, i).real, 30);
    EXPECT_EQ(Call("alarm_get", {12}, i).real, -1);
    EXPECT_EQ(Call("alarm_get", {2}).real, -1);  // no calling instance
}

}  // namespace
