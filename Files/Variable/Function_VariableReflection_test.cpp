/*
 * Calls the reflection built-ins by name through the function table, with script values as
 * arguments, and checks their results. The fixture builds what they work on: the built-in
 * variables, a name table, a global object with one declared but unset variable, and two instances
 * of one object. This state is process-wide, so it is set up before each test and torn down after
 * it.
 */
#include "Files/Variable/Function_VariableReflection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Globals.h"
#include "Files/Runner/Modules.h"

namespace {

class Reflection : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        Variable_InitBuiltins(Runner_Modules());
        Variable_InitNameTables(1, 1, 0);
        Variable_RegisterName("hp", VARIABLE_KIND_GLOBAL, 0);
        // The one slot starts as VALUE_UNSET, which makes hp a name that is declared but has no
        // value yet.
        g_GlobalObject = VLObjectBase_Alloc(1, VALUE_UNSET, false);
        g_GlobalCount = 1;
        Variable_InitGlobalFlags();
        // Call finds the built-ins by name, so their table has to be added before a test runs.
        Function_AddTable(VariableReflection_Builtins);
        Declare(0, "obj");
        Complete();
        g_InstanceSlotCount = 4;  // instances declare the game's instance slots
        a = Place(0);
        b = Place(0);
    }
    void TearDown() override {
        VLObjectBase_Free(g_GlobalObject, false);
        // The pointer outlives the fixture, so it is cleared to keep the next test from seeing a
        // freed object.
        g_GlobalObject = nullptr;
        g_InstanceSlotCount = 0;
        Function_FreeAll();
        Variable_FreeNameTables();
        Variable_FreeBuiltins();
        ObjectWorld::TearDown();
    }

    // Calls a built-in by name with the arguments; text arguments are strings.
    ScriptValue Call(const char* name, std::vector<ScriptValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        BuiltinFunction* record = nullptr;
        TRoutine routine = nullptr;
        int32_t count = 0;
        Function_GetInfo(index, &record, &routine, &count);
        ScriptValue result;
        routine(result, a, a, static_cast<int>(args.size()), args.data());
        // Call takes over the arguments and releases them, so a test can build them in place; the
        // returned value is the test's to free.
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        return result;
    }
    static ScriptValue Str(const char* text) {
        ScriptValue v;
        ScriptValue_SetString(&v, text);
        return v;
    }
    static ScriptValue Num(double n) { return ScriptValue::Real(n); }
    static bool Truth(const ScriptValue& v) { return v.real != 0; }

    CInstance* a = nullptr;
    CInstance* b = nullptr;
};

TEST_F(Reflection, GlobalsByName) {
    EXPECT_FALSE(Truth(Call("variable_global_exists", {Str("x")}))) << "a per-instance built-in";
    EXPECT_TRUE(Truth(Call("variable_global_exists", {Str("score")})));
    EXPECT_FALSE(Truth(Call("variable_global_exists", {Str("hp")}))) << "declared but never set";

    // -5 is the global object. The count is taken before and after reading an unknown name to show
    // that the read adds none.
    double globals = Call("variable_instance_names_count", {Num(-5)}).real;
    EXPECT_EQ(Call("variable_global_get", {Str("nobody")}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(Call("variable_instance_names_count", {Num(-5)}).real, globals) << "reading creates nothing";

    Call("variable_global_set", {Str("coins"), Num(12)});
    EXPECT_TRUE(Truth(Call("variable_global_exists", {Str("coins")})));
    EXPECT_EQ(Call("variable_global_get", {Str("coins")}).real, 12);
    Call("variable_global_set", {Str("score"), Num(30)});
    EXPECT_EQ(Call("variable_global_get", {Str("score")}).real, 30);
    // x is found as a per-instance built-in, so the call ends before a global named x could be
    // added.
    Call("variable_global_set", {Str("x"), Num(30)});  // per-instance: ignored
    EXPECT_EQ(a->x, 0);
}

TEST_F(Reflection, InstancesByName) {
    Call("variable_instance_set", {Num(a->id), Str("ammo"), Num(6)});
    EXPECT_EQ(Call("variable_instance_get", {Num(a->id), Str("ammo")}).real, 6);
    EXPECT_FALSE(Truth(Call("variable_instance_exists", {Num(b->id), Str("ammo")})))
        << "the name is known to every instance, the value only to the one that set it";
    // 0 is an object index here, so the search covers both instances and the value on a is enough.
    EXPECT_TRUE(Truth(Call("variable_instance_exists", {Num(0), Str("ammo")}))) << "by object: any of its instances";
    EXPECT_TRUE(Truth(Call("variable_instance_exists", {Num(b->id), Str("x")})));

    Call("variable_instance_set", {Num(a->id), Str("x"), Num(15)});
    EXPECT_EQ(a->x, 15);
    EXPECT_EQ(Call("variable_instance_get", {Num(0), Str("x")}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED))
        << "an object index names no instance here";
    EXPECT_EQ(Call("variable_instance_get", {Num(999999), Str("x")}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));

    // The count is -1 without variable storage and 0 with empty storage, and either passes.
    EXPECT_LE(Call("variable_instance_names_count", {Num(b->id)}).real, 0) << "no variable of its own";
    // One, for ammo: the write to x went to the built-in field and added no entry.
    EXPECT_EQ(Call("variable_instance_names_count", {Num(a->id)}).real, 1);
    ScriptValue names = Call("variable_instance_get_names", {Num(a->id)});
    ASSERT_EQ(names.Kind(), static_cast<uint32_t>(VALUE_ARRAY));
    ScriptValue first;
    ScriptValue_GetElement(&first, &names, 0);
    EXPECT_STREQ(ScriptValue_GetCString(&first), "ammo");
    ScriptValue_Free(&first);
    ScriptValue_Free(&names);
}

}  // namespace
