// Native routines of the object model keep what they make reachable while they make it: a
// collection before every allocation must free nothing they still use.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "Files/Code/CollectorTesting.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Script/Script_Main.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Object.h"
#include "tests/support/RunnerTest.h"
#include "Files/javascript/Function_JSInternal.h"

namespace {

using namespace collector_testing;

// Runs native object-model routines twice, once undisturbed and once with a full collection fired
// from the allocation probe, and compares the object graphs that come out. Check drives both runs:
// Reach collects the objects behind a result, and Held roots results in the global object so that
// later collections leave them alone. The probe counts its collections in g_collections, which
// Check resets before the second run and reads afterwards. The fixture starts the collector before
// a test and removes the probe before stopping it.
int g_collections = 0;

// The flag makes a nested call return at once, so an allocation made during a collection cannot
// start another one inside it.
void CollectEverything() {
    static bool running = false;
    if (running) return;
    running = true;
    GC_CollectAll(nullptr);
    ++g_collections;
    running = false;
}

// Every object reachable from the value, through prototypes, variables, slot arrays and the
// scope and bound self of functions.
void Reach(VLObjectBase* object, std::set<VLObjectBase*>& seen) {
    // The insert fails for an object already seen, which ends cycles such as a constructor and its
    // prototype and keeps the set a count of distinct objects.
    if (!object || !seen.insert(object).second) return;
    Reach(object->prototype, seen);
    auto follow = [&](const ScriptValue& value) {
        const uint32_t kind = value.Kind();
        if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && value.obj) Reach(value.obj, seen);
    };
    if (object->variables) {
        for (const auto& [slot, cell] : *object->variables) follow(*cell);
    }
    if (object->slots) {
        // Walks the capacity rather than slotCount, so cells past the last element are followed
        // too.
        for (int32_t i = 0; i < object->slotCapacity; ++i) follow(object->slots[i]);
    }
    if (object->objectKind == OBJECT_KIND_SCRIPTREF) {
        auto* function = static_cast<CScriptRef*>(object);
        follow(function->scope);
        follow(function->boundSelf);
    }
}

class CollectionAtEveryAllocation : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        StartCollector();
    }
    void TearDown() override {
        // The probe goes first, so nothing allocated during the shutdown below can start a
        // collection.
        g_ObjectAllocationProbe = nullptr;
        StopCollector();
        Script_FreeAll(true);
        Runner_ResetAll();
    }

    // Keeps an object reachable from the global object.
    VLObjectBase* Held(VLObjectBase* object) {
        *g_GlobalObject->FindOrAllocSlot(m_held++) = JS_ObjectValue(object);
        return object;
    }

    // Runs the routine with and without collections: the same number of distinct live objects
    // must come out (an object freed and made again would show up once for two roles).
    void Check(const char* name, const std::function<ScriptValue()>& routine) {
        ScriptValue calm = routine();
        std::set<VLObjectBase*> expected;
        Reach(calm.obj, expected);
        // Rooted before the probe is set, so the first graph stays alive through the collections
        // of the second run.
        Held(calm.obj);

        g_collections = 0;
        g_ObjectAllocationProbe = CollectEverything;
        ScriptValue stressed = routine();
        // Nothing roots the new result yet, so the probe has to be off before the checks and Held
        // run.
        g_ObjectAllocationProbe = nullptr;
        // Without this a routine that reached no probe would pass while proving nothing.
        EXPECT_GT(g_collections, 0) << name;
        ASSERT_EQ(stressed.Kind(), VALUE_OBJECT) << name;
        std::set<VLObjectBase*> reached;
        Reach(stressed.obj, reached);
        // The two runs make different objects, so only the sizes of the graphs can be compared.
        EXPECT_EQ(reached.size(), expected.size()) << name;
        for (VLObjectBase* object : reached) EXPECT_TRUE(Alive(object)) << name;
        Held(stressed.obj);
    }

    // Next free slot of the global object; it only grows, so a newly held object does not displace
    // an earlier one.
    int32_t m_held = 0;
};

TEST_F(CollectionAtEveryAllocation, RoutinesKeepTheirTemporaries) {
    ScriptValue elements[3];
    // The comma keeps Held inside the loop body, so an element is rooted before the next one is
    // made.
    for (ScriptValue& element : elements) JS_MakePlainObject(&element), Held(element.obj);
    Check("NewArray", [&] {
        ScriptValue result;
        F_JS_NewArray(result, nullptr, nullptr, 3, elements);
        return result;
    });
    Check("NewObject", [&] {
        // Names and values alternate: "a" goes with elements[0] and "b" with elements[1].
        ScriptValue pairs[4];
        ScriptValue_InitString(&pairs[0], "a");
        pairs[1] = elements[0];
        ScriptValue_InitString(&pairs[2], "b");
        pairs[3] = elements[1];
        ScriptValue result;
        F_JS_NewObject(result, nullptr, nullptr, 4, pairs);
        for (ScriptValue& pair : pairs) ScriptValue_Free(&pair);
        return result;
    });
    Check("error", [] {
        ScriptValue result;
        JS_TypeErrorCall(result, nullptr, nullptr, 0, nullptr);
        return result;
    });
    const int32_t script = Script_Add("made", -1);
    Check("script function", [&] {
        ScriptValue id = ScriptValue::Real(FUNCTION_SCRIPT_BASE + script), result;
        F_JS_ScriptRef(result, nullptr, nullptr, 1, &id);
        return result;
    });
    // Made once and rooted outside the lambda, so both runs refer to the same function and count
    // it alike.
    VLObjectBase* function = Held(JS_NewNativeFunction(JS_EmptyFunction, 2));
    Check("arguments", [&] {
        ScriptValue result;
        JS_CreateArgumentsObject(&result, static_cast<CScriptRef*>(function), 3, elements, false);
        return result;
    });
    ScriptValue pair = JS_ObjectValue(Held(JS_CreateNativeAccessor(JS_EmptyFunction, JS_EmptyFunction)));
    Check("descriptor", [&] {
        ScriptValue result;
        JS_FromPropertyDescriptor(&result, &pair);
        return result;
    });
    Check("variable accessor", [] {
        return JS_ObjectValue(JS_CreateAccessor([](VLObjectBase*, int32_t, ScriptValue*) { return true; },
                                                [](VLObjectBase*, int32_t, const ScriptValue*) { return true; }));
    });
}

}  // namespace
