// Calls, construction and exceptions through the interpreter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Base/ProfileMarkers.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ValueTesting.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_Strings.h"
#include "Files/Object/Instance.h"
#include "Files/Script/Script_Main.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Object.h"
#include "tests/support/RunnerTest.h"
#include "Files/javascript/Function_JSInternal.h"

namespace {

using namespace vm;

uint32_t CallWord(uint32_t opcode, uint32_t t1 = 0, uint32_t t2 = 0, uint32_t low16 = 0) {
    // Packs one instruction: opcode in the top byte, t2 in bits 20 to 23, t1 in bits 16 to 19 and
    // an operand below. CallWord(7, 1, 2) gives 0x07210000.
    return opcode << 24 | t2 << 20 | t1 << 16 | (low16 & 0xFFFF);
}

// A little assembler: values are pushed as whole values (variable cells), as calls take them.
struct CallCode {
    std::vector<uint32_t> words;
    // The byte offset of the next word, which is the form try_hook positions take: after three
    // words it is 12.
    int32_t Here() const { return static_cast<int32_t>(words.size() * 4); }
    CallCode& Int(int32_t value) {
        // Three words: the push, the value itself and a conversion to a whole value. IntSlot
        // relies on the value being the middle one.
        words.insert(words.end(),
                     {CallWord(0xC0, kInt32), static_cast<uint32_t>(value), CallWord(0x07, kInt32, kVariable)});
        return *this;
    }
    // An int whose value is patched later; returns where the value word is.
    size_t IntSlot() {
        Int(0);
        // A word index, not a byte offset. On empty code Int(0) makes three words, and this
        // returns 1.
        return words.size() - 2;
    }
    CallCode& Call(int32_t function, int32_t argc) {
        // The argument count sits in the instruction word and the function index in the word after
        // it. Arguments are pushed last first, so the first argument is on top.
        words.insert(words.end(), {CallWord(0xD9, kInt32, 0, argc), static_cast<uint32_t>(function)});
        return *this;
    }
    // A call leaves its result on the stack, so a call used as a statement has to be followed by
    // this.
    CallCode& Drop() {
        words.push_back(CallWord(0x9E, kVariable));
        return *this;
    }
    CallCode& Ret() {
        words.push_back(CallWord(0x9C, kVariable));
        return *this;
    }
};

int32_t CallBuiltinIndex(const char* name) {
    int32_t index = -1;
    // An unknown name is reported as a failure and -1 goes into the code, while the test carries
    // on.
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    return index;
}

// What the test natives saw.
int g_calledStatus = -1;
// Set by CallIt after its inner call, unless that call came back with status 2.
bool g_continuedAfterThrow = false;
int g_finallyRuns = 0;
int32_t g_seenCount = -1;
std::vector<uint32_t> g_seenKinds;
// Keeps its earlier value when SeeArguments finds no arguments object.
double g_argumentsLength = -1;

void CallIt(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ScriptValue called;
    // Calls the function passed as the first argument, with no arguments of its own, as a native
    // that takes a callback would.
    g_calledStatus = JS_Call(static_cast<VLObjectBase*>(self), &called, &args[0], 0, nullptr);
    ScriptValue_Free(&called);
    // Follows the rule for natives: on status 2 return at once and leave result alone, so that the
    // exception goes on to the script that called this one.
    if (g_calledStatus == 2) return;
    g_continuedAfterThrow = true;
    result = ScriptValue::Real(argc);
}

void Mark(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { ++g_finallyRuns; }

void SeeArguments(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    // Reads the interpreter's current call state, so it tells something useful just when a script
    // calls it. The test scripts call it with no arguments, and what it records are those of the
    // calling script.
    g_seenCount = g_CurrentArgumentCount;
    g_seenKinds.clear();
    for (int i = 0; i < g_CurrentArgumentCount; ++i) g_seenKinds.push_back(g_CurrentArguments[i].Kind());
    VLObjectBase* locals = g_VMCurrentFrame ? g_VMCurrentFrame->locals : nullptr;
    ScriptValue* arguments = locals ? locals->GetSlotByName("arguments") : nullptr;
    if (!arguments || arguments->Kind() != VALUE_OBJECT) return;
    ScriptValue length;
    JS_Get(arguments->obj, &length, "length");
    g_argumentsLength = length.real;
}

// Messages of the errors that would have ended the game, gathered by the endGame hook and emptied
// before each test.
std::vector<std::string> g_errors;

// Fixture that installs the interpreter, registers the test natives and turns fatal errors into
// entries of g_errors. Tests assemble code with CallCode, then wrap it as a script or run it
// directly.
class Calls : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        VM_Install();
        Variable_InitNameTables(4, 4, 0);
        int32_t index = -1;
        // Finding "@@throw@@" means that an earlier test has already filled the function table, so
        // nothing is added twice.
        if (!Function_Find("@@throw@@", &index)) {
            Function_AddTable(JavaScript_InternalBuiltins);
            Function_Add("om_test_call_it", CallIt, 1);
            Function_Add("om_test_mark", Mark, 0);
            Function_Add("om_test_see_arguments", SeeArguments, 0);
        }
        g_errors.clear();
        g_Headless = true;
        g_ErrorHooks.isLaunchedGame = [] { return true; };
        // Records the message and clears the aborting flag, so that the test can go on after an
        // error that would end a game.
        g_ErrorHooks.endGame = [] {
            g_errors.push_back(g_LastError);
            g_ErrorAborting = false;
        };
        g_calledStatus = -1;
        g_continuedAfterThrow = false;
        g_finallyRuns = 0;
    }
    void TearDown() override {
        // Holds the units made by Run. Units given to a script are not in this list and must not
        // be deleted here as well.
        for (CCode* code : m_codes) delete code;
        Script_FreeAll(true);
        Runner_ResetAll();
    }

    CCode* Unit(const CallCode& code, const char* name) {
        auto* unit = new CCode(-1, 0);
        unit->name = name;
        // The words are kept for the fixture's lifetime because the code unit is given a pointer
        // to them. When m_bytes grows, its inner vectors are moved and their buffers stay where
        // they are.
        m_bytes.push_back(code.words);
        const auto& bytes = m_bytes.back();
        Code_SetBytecode(unit, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size() * 4),
                         4);
        return unit;
    }
    // Returns the script's index. To call it from code or make a function value of it,
    // FUNCTION_SCRIPT_BASE has to be added.
    int32_t Script(const char* name, const CallCode& code) {
        int32_t index = Script_Add(name, -1);
        Script_GetByIndex(index)->code = Unit(code, name);
        return index;
    }
    ScriptValue Run(const CallCode& code) {
        CCode* unit = Unit(code, "gml_test");
        m_codes.push_back(unit);
        ScriptValue result;
        VM_ExecuteCode(unit, nullptr, nullptr, &result, nullptr, 0, nullptr);
        return result;
    }
    // A function value for a script, as "@@script_ref@@" makes it.
    ScriptValue FunctionOf(int32_t script) {
        ScriptValue id = ScriptValue::Real(FUNCTION_SCRIPT_BASE + script), result;
        F_JS_ScriptRef(result, nullptr, nullptr, 1, &id);
        return result;
    }
    // try_hook(catch, finally), with the positions patched once known.
    struct Try {
        // Indexes into the code's words, to be used with Patch once the blocks have been placed.
        size_t catchWord, finallyWord;
    };
    Try Hook(CallCode& code) {
        // The finally position is pushed first so that the catch position becomes the first
        // argument. Both are 0 until patched, and -1 stands for a block that is absent.
        size_t finallyWord = code.IntSlot();
        size_t catchWord = code.IntSlot();
        code.Call(CallBuiltinIndex("@@try_hook@@"), 2).Drop();
        return {catchWord, finallyWord};
    }
    // word counts words but value is a byte offset, as Here gives it.
    static void Patch(CallCode& code, size_t word, int32_t value) { code.words[word] = static_cast<uint32_t>(value); }

    std::vector<CCode*> m_codes;
    std::vector<std::vector<uint32_t>> m_bytes;
};

std::string MessageOf(const ScriptValue& error) {
    if (error.Kind() != VALUE_OBJECT || !error.obj) return "(not an error object)";
    ScriptValue message;
    JS_Get(error.obj, &message, "message");
    const char* text = ScriptValue_GetCString(&message);
    // The text is copied before the message that owns it is freed.
    std::string result = text ? text : "";
    ScriptValue_Free(&message);
    return result;
}

TEST_F(Calls, MissingArgumentsArePaddedToTheDeclaredLength) {
    CallCode body;
    // The script itself passes nothing on; the native it calls looks at the arguments this script
    // received.
    body.Call(CallBuiltinIndex("om_test_see_arguments"), 0).Drop().Int(0).Ret();
    int32_t script = Script("three", body);
    CCode* code = Script_GetByIndex(script)->code;
    // Set before the function value is made, whose "length" then reads 3 and becomes the padding
    // target.
    code->argumentsCount = 3;
    // Asks RunScript to put an arguments object among the locals, where SeeArguments looks for it.
    code->codeFlags |= kCodeFlagArguments;
    ScriptValue function = FunctionOf(script);
    ASSERT_TRUE(JS_IsFunctionObject(&function));
    ScriptValue length;
    JS_Get(function.obj, &length, "length");
    EXPECT_EQ(length.real, 3);

    ScriptValue one = ScriptValue::Real(1), result;
    EXPECT_EQ(JS_CallFunction(nullptr, &result, static_cast<CScriptRef*>(function.obj), 1, &one), 0);
    EXPECT_EQ(g_seenCount, 3);
    EXPECT_EQ(g_seenKinds, (std::vector<uint32_t>{VALUE_REAL, VALUE_UNDEFINED, VALUE_UNDEFINED}));
    // The arguments object counts the padding too: one argument was passed, yet its length is 3.
    EXPECT_EQ(g_argumentsLength, 3);
}

// A script function called from native code opens a profiler marker named by its code unit while
// the frame is profiled (it was named by no unit), and closes it.
std::string g_callMarkers;

TEST_F(Calls, ANativeCallOfAScriptFunctionOpensItsNamedMarker) {
    CallCode body;
    body.Int(7).Ret();
    const int32_t script = Script("seven", body);
    // A recognisable index, expected again as the id of the marker.
    Script_GetByIndex(script)->code->index = 21;
    ScriptValue function = FunctionOf(script);
    g_callMarkers.clear();
    // Logs each push as "+kind:id" and each pop as "-", so the one string shows both the order and
    // the pairing.
    g_ProfilerMarkers.push = [](uint32_t kind, uint32_t id) {
        g_callMarkers += "+" + std::to_string(kind) + ":" + std::to_string(id) + " ";
    };
    g_ProfilerMarkers.pop = [] { g_callMarkers += "- "; };
    g_ProfilingThisFrame = true;
    ScriptValue result;
    const int status = JS_CallFunction(nullptr, &result, static_cast<CScriptRef*>(function.obj), 0, nullptr);
    g_ProfilingThisFrame = false;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(result.real, 7);
    EXPECT_EQ(g_callMarkers, "+1:21 - ");
}

TEST_F(Calls, NewGivesTheNewObjectWhateverTheConstructorReturns) {
    CallCode body;
    // The constructor returns a fresh object of its own, which must not take the place of the one
    // made by new.
    body.Call(CallBuiltinIndex("@@NewObject@@"), 0).Ret();
    ScriptValue constructor = FunctionOf(Script("Maker", body));
    ScriptValue made;
    F_JS_New(made, nullptr, nullptr, 1, &constructor);
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    VLObjectBase* prototype = JS_InternalObject(constructor.obj, JS_InternalSlot_Prototype);
    EXPECT_EQ(made.obj->prototype, prototype) << "the made object, not the one returned";
    ScriptValue isInstance;
    // The function comes first and the tested value second, the reverse of how instanceof is
    // written.
    ScriptValue args[2] = {constructor, made};
    F_JS_InstanceOf(isInstance, nullptr, nullptr, 2, args);
    EXPECT_EQ(isInstance.real, 1);
}

TEST_F(Calls, ConstructionAndInstanceErrors) {
    QuietErrors quiet;
    // A native function made this way has no construct routine, so new must refuse it even though
    // it can be called.
    ScriptValue native = JS_ObjectValue(JS_NewNativeFunction(JS_EmptyFunction, 0)), result;
    F_JS_New(result, nullptr, nullptr, 1, &native);
    EXPECT_EQ(MessageOf(*JS_PendingException()), "Trying to construct something that does not have a constructor");

    ScriptValue plain;
    JS_MakePlainObject(&plain);
    // Each failing case leaves its own error pending, and the check after it reads the newest one.
    F_JS_New(result, nullptr, nullptr, 1, &plain);
    EXPECT_EQ(MessageOf(*JS_PendingException()), "Trying to construct something that isn't a function");
    ScriptValue unset = ScriptValue::Unset();
    F_JS_New(result, nullptr, nullptr, 1, &unset);
    EXPECT_EQ(MessageOf(*JS_PendingException()), "Trying to find a constructor which does not exist");

    // A function whose prototype slot holds a number.
    ScriptValue function = FunctionOf(Script("F", CallCode().Int(0).Ret()));
    // A number in the slot leaves the function without a prototype object, the case for which
    // JS_ScriptFunction_HasInstance returns 2.
    ScriptValue number = ScriptValue::Real(4);
    JS_SetInternalSlot(function.obj, JS_InternalSlot_Prototype, &number, 0);
    ScriptValue left[2] = {function, plain};
    F_JS_InstanceOf(result, nullptr, nullptr, 2, left);
    EXPECT_EQ(MessageOf(*JS_PendingException()), "Left-hand side of instanceof is not an object");
    // With a number as the tested value the answer is plain false and no error, since the value is
    // examined before the prototype.
    ScriptValue numeric[2] = {function, ScriptValue::Real(3)};
    F_JS_InstanceOf(result, nullptr, nullptr, 2, numeric);
    EXPECT_EQ(result.Kind(), VALUE_BOOL);
    EXPECT_EQ(result.real, 0);
    // new F() with that function makes an object without prototype.
    F_JS_New(result, nullptr, nullptr, 1, &function);
    ASSERT_EQ(result.Kind(), VALUE_OBJECT);
    EXPECT_EQ(result.obj->prototype, nullptr);
}

TEST_F(Calls, AThrowWithoutHandlerEndsTheGame) {
    // The words after the throw would return 1; they are there to show that execution does not
    // simply carry on.
    Run(CallCode().Int(5).Call(CallBuiltinIndex("@@throw@@"), 1).Drop().Int(1).Ret());
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_NE(g_errors[0].find("Unable to find a handler for exception 5\nNO CALLSTACK\n"), std::string::npos)
        << g_errors[0];
    // The unwinding state has to be cleared even when no handler was found, as JS_CallFunction
    // refuses every call while it is set.
    EXPECT_FALSE(JS_Unwinding());
}

TEST_F(Calls, AThrowUnwindsThroughANativeCaller) {
    // The 99 must not come back: the throw leaves the script before it is pushed.
    int32_t thrower = Script("thrower", CallCode().Int(5).Call(CallBuiltinIndex("@@throw@@"), 1).Drop().Int(99).Ret());
    CallCode outer;
    Try hook = Hook(outer);
    // The function value that script_ref leaves on the stack becomes the argument of
    // om_test_call_it. The throw therefore crosses a script, a native and a second script before
    // it meets the handler.
    outer.Int(FUNCTION_SCRIPT_BASE + thrower).Call(CallBuiltinIndex("@@script_ref@@"), 1);
    outer.Call(CallBuiltinIndex("om_test_call_it"), 1).Drop().Int(1).Ret();
    // The ordinary path has ended with its return, so the next word is where the catch block
    // begins.
    Patch(outer, hook.catchWord, outer.Here());
    Patch(outer, hook.finallyWord, -1);
    // The catch block finds the exception on the stack and returns it.
    outer.Call(CallBuiltinIndex("@@try_unhook@@"), 0).Drop().Call(CallBuiltinIndex("@@finish_catch@@"), 0).Drop().Ret();
    ScriptValue result = Run(outer);
    EXPECT_EQ(result.real, 5);
    // JS_Call reported the unwinding to the native, which then stopped before setting
    // g_continuedAfterThrow.
    EXPECT_EQ(g_calledStatus, 2);
    EXPECT_FALSE(g_continuedAfterThrow);
    EXPECT_FALSE(JS_Unwinding());
    // Finishing the catch must leave neither an unwinding nor a pending exception, or later calls
    // would be affected.
    EXPECT_FALSE(JS_ExceptionPending());
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// A script calling itself goes in and out of its own unit without the general call and return: an
// exception thrown at the bottom of the recursion unwinds every level to the caller's handler, and
// the same recursion then runs whole again from a stack that holds nothing of the first.
TEST_F(Calls, AThrowFromTheBottomOfARecursionUnwindsEveryLevel) {
    // down(n, fail) = n <= 0 ? (fail ? throw 7 : 0) : n + down(n - 1, fail)
    const auto argument = [](CallCode& code, uint32_t number) {
        code.words.insert(code.words.end(), {CallWord(0xC0, kVariable, 0, 0xFFF3), 0xA0000000u | number});
    };
    // The distance is counted in words from the branch itself and cut to 23 bits. The first branch
    // is word 6 and aims at word 24, so it stores 18.
    const auto branch = [](CallCode& code, uint32_t opcode, int32_t toWord) {
        const auto from = static_cast<int32_t>(code.words.size());
        code.words.push_back(opcode << 24 | (static_cast<uint32_t>(toWord - from) & 0x7FFFFF));
    };
    // Added before its code exists, because the body needs the script's index to call itself.
    const int32_t down = Script_Add("down", -1);
    CallCode code;
    argument(code, 0);
    code.Int(0).words.push_back(CallWord(0x15, kVariable, kVariable) | 2u << 8);  // n <= 0
    branch(code, 0xB8, 24);                                                       // else recurse
    argument(code, 1);
    code.Int(0).words.push_back(CallWord(0x15, kVariable, kVariable) | 3u << 8);  // fail == 0
    branch(code, 0xB7, 20);
    code.Int(7).Call(CallBuiltinIndex("@@throw@@"), 1).Drop();
    // The branches above were written with fixed targets, 20 for returning 0 and 24 for the
    // recursion. These checks stop the test if a change to the assembler moves either place.
    ASSERT_EQ(code.words.size(), 20u);
    code.Int(0).Ret();
    ASSERT_EQ(code.words.size(), 24u);
    // This n stays on the stack as the left side of the sum. The next two pushes are the arguments
    // of the inner call, fail first and n - 1 last, so that n - 1 ends on top as the first
    // argument.
    argument(code, 0);
    argument(code, 1);
    argument(code, 0);
    code.Int(1).words.push_back(CallWord(0x0D, kVariable, kVariable));
    code.Call(FUNCTION_SCRIPT_BASE + down, 2).words.push_back(CallWord(0x0C, kVariable, kVariable));
    code.Ret();
    Script_GetByIndex(down)->code = Unit(code, "down");

    CallCode outer;
    Try hook = Hook(outer);
    // The arguments are pushed last first: fail is 1 and n is 300, so the throw comes after 301
    // nested calls, from n = 300 down to 0.
    outer.Int(1).Int(300).Call(FUNCTION_SCRIPT_BASE + down, 2).Drop().Int(1).Ret();
    Patch(outer, hook.catchWord, outer.Here());
    Patch(outer, hook.finallyWord, -1);
    outer.Call(CallBuiltinIndex("@@try_unhook@@"), 0).Drop().Call(CallBuiltinIndex("@@finish_catch@@"), 0).Drop().Ret();
    ScriptValue caught = Run(outer);
    EXPECT_EQ(caught.real, 7);
    EXPECT_FALSE(JS_Unwinding());
    EXPECT_FALSE(JS_ExceptionPending());

    // The same depth with fail 0. Anything the unwound run left behind would show in the sum,
    // which is 45150.
    ScriptValue sum = Run(CallCode().Int(0).Int(300).Call(FUNCTION_SCRIPT_BASE + down, 2).Ret());
    EXPECT_EQ(sum.real, 300 * 301 / 2);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

TEST_F(Calls, AFinallyBlockRunsThenTheSearchGoesOutward) {
    // inner: try { throw 5 } finally { mark }   outer: try { inner() } catch (e) { return e }
    CallCode inner;
    Try innerHook = Hook(inner);
    inner.Int(5).Call(CallBuiltinIndex("@@throw@@"), 1).Drop().Int(0).Ret();
    // No catch block here: the exception passes through the finally block and stays active.
    Patch(inner, innerHook.catchWord, -1);
    // The finally block starts after the return of the ordinary path, so just an exception brings
    // execution here.
    Patch(inner, innerHook.finallyWord, inner.Here());
    inner.Call(CallBuiltinIndex("@@try_unhook@@"), 0).Drop().Call(CallBuiltinIndex("om_test_mark"), 0).Drop();
    inner.Call(CallBuiltinIndex("@@finish_finally@@"), 0).Drop().Drop().Int(0).Ret();
    int32_t innerScript = Script("inner", inner);

    CallCode outer;
    Try outerHook = Hook(outer);
    // The 1 would be returned if the exception were lost in the inner script's finally block.
    outer.Call(FUNCTION_SCRIPT_BASE + innerScript, 0).Drop().Int(1).Ret();
    Patch(outer, outerHook.catchWord, outer.Here());
    Patch(outer, outerHook.finallyWord, -1);
    outer.Call(CallBuiltinIndex("@@try_unhook@@"), 0).Drop().Call(CallBuiltinIndex("@@finish_catch@@"), 0).Drop().Ret();
    ScriptValue result = Run(outer);
    EXPECT_EQ(g_finallyRuns, 1);
    EXPECT_EQ(result.real, 5);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();

    // Without the outer handler the game ends after the finally block.
    g_finallyRuns = 0;
    // The counter was reset, so a count of 1 shows that the finally block also runs when no
    // handler exists further out.
    Run(CallCode().Call(FUNCTION_SCRIPT_BASE + innerScript, 0).Ret());
    EXPECT_EQ(g_finallyRuns, 1);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_NE(g_errors[0].find("Unable to find a handler for exception 5"), std::string::npos);
}

TEST_F(Calls, AnErrorInsideACatchBlockIsSearchedFromTheCurrentCall) {
    // inner: try { throw 5 } catch { new 3 }   outer: try { inner() } catch (e) { return e }
    CallCode inner;
    Try innerHook = Hook(inner);
    inner.Int(5).Call(CallBuiltinIndex("@@throw@@"), 1).Drop().Int(0).Ret();
    Patch(inner, innerHook.catchWord, inner.Here());
    Patch(inner, innerHook.finallyWord, -1);
    // The catch block finds the exception on the stack and drops it first. It then unhooks its
    // handler, so the error raised next is not caught by the same block.
    inner.Drop().Call(CallBuiltinIndex("@@try_unhook@@"), 0).Drop();
    // 3 is not an object, so new raises a second exception from within the catch block.
    inner.Int(3).Call(CallBuiltinIndex("@@new@@"), 1).Drop().Int(0).Ret();
    int32_t innerScript = Script("inner", inner);

    CallCode outer;
    Try outerHook = Hook(outer);
    outer.Call(FUNCTION_SCRIPT_BASE + innerScript, 0).Drop().Int(1).Ret();
    Patch(outer, outerHook.catchWord, outer.Here());
    Patch(outer, outerHook.finallyWord, -1);
    outer.Call(CallBuiltinIndex("@@try_unhook@@"), 0).Drop().Call(CallBuiltinIndex("@@finish_catch@@"), 0).Drop().Ret();
    ScriptValue result = Run(outer);
    // The outer handler gets the new error and not the 5 thrown first.
    EXPECT_EQ(MessageOf(result), "Trying to construct something which isn't an object");
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
    EXPECT_FALSE(JS_ExceptionPending());
}

TEST_F(Calls, EveryConversionStopsAtAThrowingValueOf) {
    int32_t thrower = Script("thrower", CallCode().Int(5).Call(CallBuiltinIndex("@@throw@@"), 1).Drop().Int(99).Ret());
    ScriptValue object;
    JS_MakePlainObject(&object);
    ScriptValue valueOf = FunctionOf(thrower);
    // The same throwing function serves as valueOf and toString, so a conversion meets it
    // whichever of the two it tries first.
    JS_DefineValue(object.obj, "valueOf", &valueOf, PROP_ATTRIBUTES);
    JS_DefineValue(object.obj, "toString", &valueOf, PROP_ATTRIBUTES);

    // Each conversion runs from a native called by a script with a handler, as a built-in would.
    using Conversion = int (*)(ScriptValue*, const ScriptValue*);
    // ToPrimitive takes an extra argument for the preferred kind, so a small wrapper gives it the
    // signature of the others.
    const Conversion conversions[] = {
        [](ScriptValue* out, const ScriptValue* in) { return F_JS_ToPrimitive(out, in, VALUE_REAL); },
        F_JS_ToNumber,
        F_JS_ToInt32,
        F_JS_ToUint32,
        F_JS_ToString,
    };
    for (Conversion conversion : conversions) {
        // Static because the replacement native is a plain function pointer: its lambda cannot
        // capture, but it can use static variables. They are set anew in each round.
        static Conversion current;
        static ScriptValue* subject;
        static int status;
        current = conversion;
        subject = &object;
        // Matches no expected status, so a round in which the native did not run fails the check
        // below.
        status = -1;
        // Takes over the name the assembled code calls, so each round runs another conversion
        // through the same script.
        Function_Replace("om_test_mark", [](ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
            ScriptValue out = ScriptValue::Real(-7);
            status = current(&out, subject);
            result = ScriptValue::Real(status);
        });
        CallCode outer;
        Try hook = Hook(outer);
        outer.Call(CallBuiltinIndex("om_test_mark"), 0).Drop().Int(1).Ret();
        Patch(outer, hook.catchWord, outer.Here());
        Patch(outer, hook.finallyWord, -1);
        outer.Call(CallBuiltinIndex("@@try_unhook@@"), 0)
            .Drop()
            .Call(CallBuiltinIndex("@@finish_catch@@"), 0)
            .Drop()
            .Ret();
        ScriptValue result = Run(outer);
        // The conversion must report the exception to the native that asked for it, as well as let
        // it reach the script's handler.
        EXPECT_EQ(status, CONV_EXCEPTION);
        EXPECT_EQ(result.real, 5) << "the handler got the thrown value";
    }
    // Functions stay registered from one test to the next, so the counting version is put back for
    // the tests that use it.
    Function_Replace("om_test_mark", Mark);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

}  // namespace
