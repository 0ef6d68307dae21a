/*
 * These tests run the globals against a real global object with three slots, whose ids 100000 to
 * 100002 are registered under names. The fixture builds the name tables, one built-in function,
 * the object and the flag bytes, and takes them down again. Saving and loading go through an
 * in-memory stream, so a test can replace single items by index before loading them back. The item
 * order is therefore part of what the tests rely on.
 */
#include "Files/Variable/Variable_Globals.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Runner/Modules.h"

namespace {

// Items as they were written, in order.
class MemoryStream : public SaveStream {
public:
    void WriteInt32(int32_t value) override { items.push_back(ScriptValue::Int32(value)); }
    void WriteValue(const ScriptValue& value) override { items.push_back(value); }
    bool ReadInt32(int32_t* value) override {
        if (at >= items.size()) return false;
        *value = items[at++].v32;
        return true;
    }
    bool ReadValue(ScriptValue* value) override {
        if (at >= items.size()) return false;
        *value = items[at++];
        return true;
    }
    // Each item counts as 4 bytes whatever it holds, so Remaining() / 4 in the loader equals the
    // number of items left.
    int64_t Remaining() const override { return static_cast<int64_t>(items.size() - at) * 4; }
    std::vector<ScriptValue> items;
    size_t at = 0;
};

// Its address is what the method test compares with nativeFunction.
void Noop(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

class Globals : public ::testing::Test {
protected:
    void SetUp() override {
        g_Headless = true;
        Variable_InitBuiltins(Runner_Modules());
        Variable_InitNameTables(3, 3, 0);
        // Global 0 deliberately shares its name with the function added below, so reading it while
        // unset yields a method. No function is added under the other two names.
        for (int i = 0; i < 3; ++i)
            Variable_RegisterName(i == 0 ? "draw_self" : i == 1 ? "hp" : "name", VARIABLE_KIND_GLOBAL, i);
        Function_Add("draw_self", Noop, 0);
        g_GlobalObject = VLObjectBase_Alloc(3, VALUE_UNSET, false);
        g_GlobalCount = 3;
        Variable_InitGlobalFlags();
    }
    void TearDown() override {
        VLObjectBase_Free(g_GlobalObject, false);
        // The pointer is cleared because the functions under test treat null as having no global
        // object, while a stale one would be followed.
        g_GlobalObject = nullptr;
        Function_FreeAll();
        Variable_FreeBuiltins();
    }
};

TEST_F(Globals, WritesKeepFlagWordsAndUnsetNamesOfBuiltinsReadAsMethods) {
    ScriptValue out;
    EXPECT_FALSE(Variable_GlobalGet(100001, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.Kind(), VALUE_UNSET);

    ScriptValue five = ScriptValue::Real(5);
    Variable_GlobalSet(100001, ARRAY_INDEX_NONE, &five);
    EXPECT_EQ(g_GlobalObject->FindSlot(1)->flags, 7u);
    // The first write takes the unset branch and assigns 7; this second one takes the other
    // branch, which must preserve it.
    Variable_GlobalSet(100001, ARRAY_INDEX_NONE, &five);
    EXPECT_EQ(g_GlobalObject->FindSlot(1)->flags, 7u);
    EXPECT_TRUE(Variable_GlobalGet(100001, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, 5);

    ScriptValue method;
    EXPECT_TRUE(Variable_GlobalGet(100000, ARRAY_INDEX_NONE, &method));
    ASSERT_EQ(method.Kind(), VALUE_OBJECT);
    EXPECT_EQ(method.obj->objectKind, OBJECT_KIND_SCRIPTREF);
    EXPECT_EQ(static_cast<CScriptRef*>(method.obj)->nativeFunction, Noop);
    VLObjectBase_Free(method.obj, false);

    // Global 2 was never written, so this covers deleting an unset name, which succeeds.
    EXPECT_TRUE(Variable_ScopeDelete(100002, ARRAY_INDEX_NONE));
}

TEST_F(Globals, SavedPieceRoundTrips) {
    ScriptValue five = ScriptValue::Real(5);
    Variable_GlobalSet(100001, ARRAY_INDEX_NONE, &five);
    MemoryStream stream;
    Variable_SaveGlobals(stream);
    // Count, three values, flag count, 10000 flags.
    ASSERT_EQ(stream.items.size(), 1u + 3 + 1 + 10000);
    EXPECT_EQ(stream.items[0].v32, 3);
    EXPECT_EQ(stream.items[4].v32, 10000);

    // The value changes after saving, so reading 5 again can only come from the load.
    ScriptValue six = ScriptValue::Real(6);
    Variable_GlobalSet(100001, ARRAY_INDEX_NONE, &six);
    ASSERT_TRUE(Variable_LoadGlobals(stream));
    ScriptValue out;
    Variable_GlobalGet(100001, ARRAY_INDEX_NONE, &out);
    EXPECT_EQ(out.real, 5);
    EXPECT_EQ(Variable_GlobalFlagCount(), 10000);
}

TEST_F(Globals, DamagedPieceChangesNothing) {
    ScriptValue five = ScriptValue::Real(5);
    Variable_GlobalSet(100001, ARRAY_INDEX_NONE, &five);
    MemoryStream stream;
    Variable_SaveGlobals(stream);
    stream.items[1] = ScriptValue::Real(99);
    // Index 4 is the flag count: one global count and three values come before it.
    stream.items[4] = ScriptValue::Int32(-3);  // a negative flag count
    EXPECT_FALSE(Variable_LoadGlobals(stream));
    // The failed load has advanced the stream, so it is rewound for the second attempt. There
    // 10000 items remain after the count, far fewer than the 2000000000 claimed.
    stream.at = 0;
    stream.items[4] = ScriptValue::Int32(2000000000);
    EXPECT_FALSE(Variable_LoadGlobals(stream));
    ScriptValue out;
    Variable_GlobalGet(100001, ARRAY_INDEX_NONE, &out);
    EXPECT_EQ(out.real, 5);
    EXPECT_EQ(Variable_GlobalFlagCount(), 10000);
}

TEST_F(Globals, ChangedGlobalCountIsFatal) {
    // The hooks below are lambdas without captures, so the counter has to be static. It is zeroed
    // on entry so that a repeated run starts afresh.
    static int ended = 0;
    ended = 0;
    g_ErrorHooks.isLaunchedGame = [] { return true; };
    g_ErrorHooks.endGame = [] { ++ended; };
    MemoryStream stream;
    Variable_SaveGlobals(stream);
    // The fixture has three globals, so a saved count of 4 fails the first comparison, before any
    // value is read.
    stream.items[0] = ScriptValue::Int32(4);
    EXPECT_FALSE(Variable_LoadGlobals(stream));
    EXPECT_EQ(ended, 1);
    EXPECT_NE(g_LastError.find("Save game format has changed"), std::string::npos);
    // The hooks are global state and would otherwise stay in place for later tests.
    ErrorHooks_Reset();
}

}  // namespace
