// The standard objects and the routines that make objects keep what they make reachable: a
// collection before every allocation frees nothing they still use.
#include <gtest/gtest.h>

#include "Files/Code/CollectorTesting.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/javascript/JS_ConstructEntry.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"
#include "tests/support/RunnerTest.h"

namespace {

using namespace collector_testing;

// Counts finished collections, so a test can tell that the probe really ran; without that, the
// liveness checks could pass with nothing ever collected.
int g_collections = 0;

// Runs a full collection each time the allocation probe fires. If a collection reaches the probe
// again, the nested call returns at once and is not counted.
void CollectEverything() {
    static bool running = false;
    if (running) return;
    running = true;
    GC_CollectAll(nullptr);
    ++g_collections;
    running = false;
}

// Runs every test with a collection at each object allocation, start-up included: the probe is set
// before the standard objects are built. An object that nothing reachable refers to may be gone at
// the next allocation, so tests pass new results to Held first.
class StandardObjectsUnderCollection : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        StartCollector();
        g_collections = 0;
        g_ObjectAllocationProbe = CollectEverything;
        JS_InitStandardObjects();
    }
    void TearDown() override {
        // The probe goes first, so that no allocation during the teardown can start a collection
        // once the collector has stopped.
        g_ObjectAllocationProbe = nullptr;
        StopCollector();
        Runner_ResetAll();
    }
    static ScriptValue Get(VLObjectBase* object, const char* name) {
        ScriptValue value;
        JS_Get(object, &value, name);
        return value;
    }
    // Calls a named function of holder and expects status 0. The arguments are freed here, and the
    // result is not rooted: the caller must hold it before allocating again.
    static ScriptValue Call(VLObjectBase* holder, const char* name, VLObjectBase* self, std::vector<ScriptValue> args) {
        ScriptValue function = Get(holder, name), result;
        EXPECT_EQ(JS_Call(self, &result, &function, static_cast<int>(args.size()), args.data()), 0) << name;
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        return result;
    }
    // Keeps a result reachable from the global object.
    VLObjectBase* Held(const ScriptValue& value) {
        // Each call takes the next numbered slot (0, 1, 2), so earlier results stay rooted too.
        EXPECT_EQ(value.Kind(), VALUE_OBJECT);
        *g_GlobalObject->FindOrAllocSlot(m_held++) = value;
        return value.obj;
    }
    int32_t m_held = 0;
};

TEST_F(StandardObjectsUnderCollection, StartUpKeepsEveryStandardObject) {
    EXPECT_GT(g_collections, 0);
    for (VLObjectBase* prototype :
         {g_JSPrototypes.object, g_JSPrototypes.function, g_JSPrototypes.boolean, g_JSPrototypes.error,
          g_JSPrototypes.evalError, g_JSPrototypes.rangeError, g_JSPrototypes.referenceError,
          g_JSPrototypes.syntaxError, g_JSPrototypes.typeError, g_JSPrototypes.uriError}) {
        ASSERT_NE(prototype, nullptr);
        EXPECT_TRUE(Alive(prototype));
    }
    // A method is reached through its prototype's property, so this checks that marking goes on
    // from the prototype to its functions.
    ScriptValue toString = Get(g_JSPrototypes.object, "toString");
    ASSERT_TRUE(JS_IsCallable(&toString));
    EXPECT_TRUE(Alive(toString.obj));
    ScriptValue zd = Get(g_GlobalObject, "zd");
    ASSERT_EQ(zd.Kind(), VALUE_OBJECT);
    EXPECT_TRUE(Alive(zd.obj));
}

TEST_F(StandardObjectsUnderCollection, RoutinesKeepWhatTheyMake) {
    VLObjectBase* object = Get(g_GlobalObject, "Object").obj;
    VLObjectBase* proto = Held(Call(g_GlobalObject, "Object", nullptr, {}));
    ScriptValue descriptorValue;
    VLObjectBase* descriptor = JS_MakePlainObject(&descriptorValue);
    Held(descriptorValue);
    ScriptValue getter = Get(g_JSPrototypes.object, "valueOf");
    JS_DefineValue(descriptor, "get", &getter, PROP_ATTRIBUTES);
    ScriptValue propertiesValue;
    VLObjectBase* properties = JS_MakePlainObject(&propertiesValue);
    Held(propertiesValue);
    // With "a" mapped to a descriptor that has only "get", create must make an accessor property.
    JS_DefineValue(properties, "a", &descriptorValue, PROP_ATTRIBUTES);

    VLObjectBase* made = Held(Call(object, "create", object, {JS_ObjectValue(proto), JS_ObjectValue(properties)}));
    ScriptValue a;
    // The own-property read gives the stored pair itself, while Get below runs the getter.
    JS_GetOwnProperty(made, &a, "a");
    ASSERT_TRUE(JS_IsAccessorPair(&a));
    EXPECT_TRUE(Alive(a.obj));
    EXPECT_EQ(Get(made, "a").obj, made) << "the getter (valueOf) gives the receiver";

    VLObjectBase* keys = Held(Call(object, "getOwnPropertyNames", object, {JS_ObjectValue(made)}));
    // The object made above has one own property, "a", hence length 1.
    EXPECT_EQ(Get(keys, "length").real, 1);

    ScriptValue bound =
        Call(g_JSPrototypes.function, "bind", getter.obj, {JS_ObjectValue(proto), ScriptValue::Real(1)});
    VLObjectBase* function = Held(bound);
    // The bound argument list is a separate object that the test never holds itself; the held
    // function has to keep it alive.
    ScriptValue boundArgs = Get(function, "[[BoundArgs]]");
    ASSERT_EQ(boundArgs.Kind(), VALUE_OBJECT);
    EXPECT_TRUE(Alive(boundArgs.obj));
    ScriptValue caller;
    JS_GetOwnProperty(function, &caller, "caller");
    EXPECT_TRUE(JS_IsAccessorPair(&caller) && Alive(caller.obj));

    ScriptValue truth = ScriptValue::Bool(true), wrapped;
    JS_BooleanConstruct(wrapped, nullptr, nullptr, 1, &truth);
    VLObjectBase* holder = JS_InternalObject(Held(wrapped), JS_InternalSlot_Prototype);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(Alive(holder));
}

}  // namespace
