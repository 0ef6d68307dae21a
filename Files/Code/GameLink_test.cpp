// test-label: script
#include "Files/Code/GameLink.h"

#include <gtest/gtest.h>

#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Base/DebugStack.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueText.h"
#include "Platform/MemoryManager.h"
#include "Files/Object/Instance.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Binding.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Runner/Modules.h"

namespace {

// A small compiled game: outer calls mid directly, mid calls inner through the script table, inner
// reports an error and reads the call stack; "twice" doubles its argument.
CompiledBuiltinEntry g_callScript{"script_execute", 0};
CompiledBuiltinEntry g_callStack{"debug_get_callstack", 0};
// The binder walks these lists until it meets a null, so the terminator has to stay last.
CompiledBuiltinEntry* g_builtins[] = {&g_callScript, &g_callStack, nullptr};

// The first two are game variables with their own slot numbers, 0 and 1. The three with -1 are
// reached by id: x and mouse_x are names of built-in variables, cameraTarget is not.
CompiledVariableEntry g_hp{"hp", 0};
CompiledVariableEntry g_boost{"boost", 1};
CompiledVariableEntry g_builtinX{"x", -1};
CompiledVariableEntry g_builtinMouse{"mouse_x", -1};
CompiledVariableEntry g_plainName{"cameraTarget", -1};
CompiledVariableEntry* g_variables[] = {&g_hp, &g_boost, &g_builtinX, &g_builtinMouse, &g_plainName, nullptr};

// Filled by Inner and compared by the call stack test after all frames are gone.
std::string g_callStackSeen;

// The innermost script. It reports its error while all three frames are on the chain, then fetches
// the same chain through the bound debug_get_callstack index, so BindIds must have run before.
ScriptValue* Inner(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_inner");
    frame.SetLine(11);
    Error_Report("inner failed", false);
    ScriptValue stack;
    Function_CallByIndex(self, other, &stack, 0, g_callStack.index, nullptr);
    char* text = ScriptValue_ToNewText(stack, 64);
    g_callStackSeen = text;
    // The text is a new allocation owned by this function, so it is freed once the string has its
    // copy.
    Mem_Free(text);
    ScriptValue_Free(&stack);
    *result = ScriptValue::Real(3);
    return result;
}

ScriptValue* Mid(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_mid");
    frame.SetLine(4);
    // Index 2 is Inner's place in the script list. Calling by index rather than directly takes the
    // path through the script table.
    return Script_CallByIndex(self, other, result, 0, 2, nullptr);
}

ScriptValue* Outer(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    DebugFrameGuard frame("zsl_Script_outer");
    frame.SetLine(2);
    return Mid(self, other, result, 0, nullptr);
}

// Returns -1 when no argument arrives, which cannot be mistaken for the doubled value the test
// expects.
ScriptValue* Twice(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_twice");
    *result = ScriptValue::Real(argc > 0 ? args[0]->real * 2 : -1);
    return result;
}

void GlobalScript(CInstance*, CInstance*) {}

// The order matters, because code indices are positions in this table. Records 0 to 3 match the
// scripts that SetUp adds, and record 4 is the only one of kind Code.
CompiledFunction g_functions[] = {
    CompiledFunction_Script("zsl_Script_outer", Outer), CompiledFunction_Script("zsl_Script_mid", Mid),
    CompiledFunction_Script("zsl_Script_inner", Inner), CompiledFunction_Script("zsl_Script_twice", Twice),
    CompiledFunction_Code("zsl_GlobalScript_0", GlobalScript)};

// Two globals, two instance variables and five functions. The last field is the address of the
// runner's own call-stack head, which binding checks.
CompiledGameLink* FillLink(CompiledGameLink* record) {
    *record = {nullptr, 0, 2, 2, 5, g_variables, g_builtins, g_functions, &g_DebugStackHead};
    return record;
}

// Registers the built-ins and scripts that the small game needs and fills its link record, but
// binds nothing. Each test binds by itself, so it can alter m_link first.
class CompiledGame : public ::testing::Test {
protected:
    void SetUp() override {
        g_Headless = true;
        Variable_InitBuiltins(Runner_Modules());
        Function_Add("abs", nullptr, 1);
        Function_AddTable(Script_Builtins);
        Function_AddTable(CompiledInterface_Builtins);
        // Script_Count() is read before the script is added, so each script gets its own position
        // as code index: outer 0, mid 1, inner 2 and twice 3, as in g_functions.
        for (const char* name : {"outer", "mid", "inner", "twice"}) Script_Add(name, Script_Count());
        // The entries are globals and binding overwrites their slots with ids, so the marker -1
        // has to be restored before every test.
        for (CompiledVariableEntry* entry : {&g_builtinX, &g_builtinMouse, &g_plainName}) entry->slot = -1;
        FillLink(&m_link);
    }
    void TearDown() override {
        Script_FreeAll(true);
        Function_FreeAll();
        Variable_FreeBuiltins();
        GameLink_Reset();
        VLObjectBase_Free(g_GlobalObject, false);
        // The pointer is cleared after the release so that it does not lead the next test to a
        // freed object.
        g_GlobalObject = nullptr;
    }
    // Names come first, then the scripts, then the ids. Script_Prepare gets no global code here,
    // so nothing runs before the ids are written; a test whose global code uses ids must bind them
    // earlier.
    void Bind() {
        char error[256] = "";
        ASSERT_TRUE(GameLink_BindNames(&m_link, 0, 0, error, sizeof error)) << error;
        ASSERT_TRUE(Script_Prepare(nullptr, 0));
        ASSERT_TRUE(GameLink_BindIds(&m_link, error, sizeof error)) << error;
    }
    CompiledGameLink m_link{};
};

// Names that are not built-in variables are numbered from 100000 in list order, so cameraTarget
// gets 100002 although two built-in names stand before it. Those two receive the ids of the
// built-in variables.
TEST_F(CompiledGame, BindsNamesIdsAndBuiltins) {
    Bind();
    EXPECT_EQ(g_hp.slot, 100000);
    EXPECT_EQ(g_boost.slot, 100001);
    EXPECT_EQ(g_builtinX.slot, Variable_FindBuiltin("x"));
    EXPECT_EQ(g_builtinMouse.slot, Variable_FindBuiltin("mouse_x"));
    EXPECT_EQ(g_plainName.slot, 100002);
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("script_execute", &index));
    EXPECT_EQ(g_callScript.index, index);
    // Game variables have one slot number, valid as instance and as global slot.
    EXPECT_EQ(Variable_FindInstanceName("boost"), 1);
    EXPECT_EQ(Variable_FindGlobalName("boost"), 1);
    // Matches the globalCount of 2 in the link record.
    EXPECT_EQ(g_GlobalObject->slotCount, 2);
}

TEST_F(CompiledGame, ScriptExecuteRunsTheNamedScript) {
    Bind();
    // The first argument of script_execute selects the script by number; the rest are passed on.
    // Twice therefore sees 21 as its args[0] and returns 42.
    ScriptValue script = ScriptValue::Real(Script_FindByName("twice"));
    ScriptValue argument = ScriptValue::Real(21);
    ScriptValue* args[] = {&script, &argument};
    ScriptValue result;
    Function_CallByIndex(nullptr, nullptr, &result, 2, g_callScript.index, args);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.real, 42);
}

// Compiled code runs scripts by an index it may have read from data: one outside the table is
// reported and gives 0.
TEST_F(CompiledGame, AScriptIndexOutsideTheTableIsAnErrorAndGivesZero) {
    Bind();
    // Covers a negative index, the first one past the four scripts, and one far outside. Index 4
    // does exist in the function table, as the code record, but there is no script with that
    // number.
    for (int32_t index : {-1, 4, 999}) {
        g_LastError.clear();
        // Starts with 7, so the expected 0 can only come from the call and not from a result left
        // untouched.
        ScriptValue result = ScriptValue::Real(7);
        Script_CallByIndex(nullptr, nullptr, &result, 0, index, nullptr);
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.real, 0);
        EXPECT_NE(g_LastError.find("script_execute: no such script " + std::to_string(index)), std::string::npos)
            << g_LastError;
        // The error must be one that the game survives, not a fatal one.
        EXPECT_EQ(g_LastError.find("FATAL"), std::string::npos) << g_LastError;
    }
}

TEST_F(CompiledGame, ErrorsAndCallStackListInnermostFirst) {
    Bind();
    ScriptValue result;
    // Calls the compiled function directly, as compiled code does. The frames come from the guards
    // inside the functions, so no table call is needed to start the chain.
    Outer(nullptr, nullptr, &result, 0, nullptr);
    EXPECT_EQ(result.real, 3);
    // Each guard has taken its frame off again, so the chain is empty once the outermost call
    // returns.
    EXPECT_EQ(g_DebugStackHead, nullptr);

    const std::string report = g_LastError;
    // The error report prints the line as it was set, 11, while debug_get_callstack adds one and
    // gives 12 for the same frame.
    size_t inner = report.find("called from - zsl_Script_inner (line 11)\n");
    size_t mid = report.find("called from - zsl_Script_mid (line 4)\n");
    size_t outer = report.find("called from - zsl_Script_outer (line 2)\n");
    ASSERT_NE(inner, std::string::npos) << report;
    ASSERT_NE(mid, std::string::npos) << report;
    ASSERT_NE(outer, std::string::npos) << report;
    EXPECT_LT(inner, mid);
    EXPECT_LT(mid, outer);

    // One string for each of the three frames, innermost first, followed by the closing 0 that
    // debug_get_callstack adds.
    EXPECT_EQ(g_callStackSeen, "{ { zsl_Script_inner:12,zsl_Script_mid:5,zsl_Script_outer:3,0 },  }");
}

TEST_F(CompiledGame, UnknownBuiltinFailsTheLoadByName) {
    CompiledBuiltinEntry missing{"no_such_builtin", 0};
    // A known name stands before the unknown one, so the message must name the entry that failed
    // and not just the first in the list.
    CompiledBuiltinEntry* builtins[] = {&g_callScript, &missing, nullptr};
    m_link.builtins = builtins;
    char error[256] = "";
    // Binding the names succeeds, because the built-in list is only resolved in the second step.
    ASSERT_TRUE(GameLink_BindNames(&m_link, 0, 0, error, sizeof error));
    EXPECT_FALSE(GameLink_BindIds(&m_link, error, sizeof error));
    EXPECT_STREQ(error, "Error on load\nUnable to find function no_such_builtin\n");
}

TEST_F(CompiledGame, ForeignCallStackHeadIsRefused) {
    // A head of its own would mean that the compiled code pushes frames onto a chain the runner
    // does not read, so binding has to fail.
    DebugStackFrame* elsewhere = nullptr;
    m_link.callStackHead = &elsewhere;
    char error[256] = "";
    EXPECT_FALSE(GameLink_BindNames(&m_link, 0, 0, error, sizeof error));
}

TEST_F(CompiledGame, AnotherGameLoadedInTheSameProcessGetsItsOwnIds) {
    Bind();
    ASSERT_EQ(g_plainName.slot, 100002);
    // Binding the names sets up the global object for the game being loaded, so the one from the
    // first game is released before the second Bind.
    VLObjectBase_Free(g_GlobalObject, false);
    // The next game life loads a game with other names: its ids must again start at 100000, or
    // its compiled code would read and write the wrong slots.
    CompiledVariableEntry lives{"livesLeft", 0};
    CompiledVariableEntry target{"followTarget", -1};
    CompiledVariableEntry* variables[] = {&lives, &target, nullptr};
    m_link.variables = variables;
    // The new game has one game variable, livesLeft in slot 0, so both counts shrink to 1.
    m_link.globalCount = m_link.instanceCount = 1;
    Bind();
    EXPECT_EQ(lives.slot, 100000);
    EXPECT_EQ(target.slot, 100001);
    // The names of the first game must be gone as well; -1 means the name is not found.
    EXPECT_EQ(Variable_FindInstanceName("hp"), -1);
}

// Global initialisation is compiled code, called with the global object as self and other through
// the instance signature. The global object is therefore a real instance record (a global script
// may read instance fields through self), yet stays the global object for variables: a game
// variable written through self is a global, and no instance built-in reaches it.
struct GlobalRun {
    // The starting values differ from the expected ones: x should become 0, the alarm -1 and xKind
    // unset. A field that was never written therefore fails its check.
    bool ran = false, selfIsInstanceRecord = false;
    VLObjectBase *self = nullptr, *other = nullptr;
    float x = -1;
    int32_t alarm = 0;
    uint32_t xKind = VALUE_REAL;
};
GlobalRun g_globalRun;

// Stands in for global initialisation and records what it sees in g_globalRun, since it has no
// result to return.
void ReadingGlobalScript(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_GlobalScript_0");
    VLObjectBase* base = self;
    g_globalRun.ran = true;
    g_globalRun.self = base;
    g_globalRun.other = other;
    // The cast checks the real type of the object at run time and gives null for a plain object,
    // so the comparison holds only when self really is an instance record.
    g_globalRun.selfIsInstanceRecord = dynamic_cast<CInstance*>(base) == self;
    if (!g_globalRun.selfIsInstanceRecord) return;  // reading its fields would read past the object
    g_globalRun.x = self->x;
    g_globalRun.alarm = self->GetAlarm(0);
    const ScriptValue hp = ScriptValue::Real(25);
    // Writes through self with the id of hp. The test then finds the 25 in the global object,
    // which shows that self and the global scope are the same storage.
    Variable_SetValue(self, g_hp.slot, ARRAY_INDEX_NONE, &hp);
    ScriptValue x;
    Variable_GetValue(self, g_builtinX.slot, ARRAY_INDEX_NONE, &x);
    g_globalRun.xKind = x.Kind();
}

TEST_F(CompiledGame, GlobalCodeRunsWithTheGlobalObjectAsAnInstanceRecord) {
    // Keeps the four scripts in their places and swaps only record 4, so the code indices stay the
    // same.
    CompiledFunction functions[] = {g_functions[0], g_functions[1], g_functions[2], g_functions[3],
                                    CompiledFunction_Code("zsl_GlobalScript_0", ReadingGlobalScript)};
    m_link.functions = functions;
    char error[256] = "";
    ASSERT_TRUE(GameLink_BindNames(&m_link, 0, 0, error, sizeof error)) << error;
    // The ids are bound before Script_Prepare, because that call runs the global code, which uses
    // the slots of hp and x.
    ASSERT_TRUE(GameLink_BindIds(&m_link, error, sizeof error)) << error;
    EXPECT_EQ(g_GlobalObject->objectKind, OBJECT_KIND_PLAIN);
    g_globalRun = GlobalRun{};
    // Names the code record of the function table by its index; Script_Prepare runs it.
    const int32_t globalCode[] = {4};
    ASSERT_TRUE(Script_Prepare(globalCode, 1));
    ASSERT_TRUE(g_globalRun.ran);
    EXPECT_EQ(g_globalRun.self, g_GlobalObject);
    EXPECT_EQ(g_globalRun.other, g_GlobalObject);
    ASSERT_TRUE(g_globalRun.selfIsInstanceRecord);
    EXPECT_EQ(g_globalRun.x, 0.0f);
    EXPECT_EQ(g_globalRun.alarm, -1);
    EXPECT_EQ(g_globalRun.xKind, uint32_t(VALUE_UNSET));  // x is an instance built-in: nothing read
    ScriptValue hp;
    ASSERT_TRUE(Variable_GetValue(g_GlobalObject, g_hp.slot, ARRAY_INDEX_NONE, &hp));
    EXPECT_EQ(hp.real, 25);
    // The name table still gives the plain slot number 0, whereas g_hp.slot now holds the id.
    EXPECT_EQ(Variable_FindGlobalName("hp"), 0);
}

TEST_F(CompiledGame, SlotCountsFromTheDataFileWhenTheRecordHasNone) {
    // Counts below 1 tell the binder to use the two numbers passed to it, here 5 globals and 3
    // instance variables. They differ so that a mix-up of the two would show.
    m_link.globalCount = 0;
    m_link.instanceCount = 0;
    char error[256] = "";
    ASSERT_TRUE(GameLink_BindNames(&m_link, 5, 3, error, sizeof error));
    EXPECT_EQ(Variable_GlobalNames().capacity, 5);
    EXPECT_EQ(Variable_InstanceNames().capacity, 3);
    EXPECT_EQ(g_GlobalObject->slotCount, 5);
}

}  // namespace
