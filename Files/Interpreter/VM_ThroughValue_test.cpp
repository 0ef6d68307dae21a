// Reads, writes and deletes through a value taken off the interpreter stack (-9 and -10): the
// holders that name no object, instances, runner arrays and the object model's keyed access.
#include "Files/Interpreter/VM_ThroughValue.h"

#include <gtest/gtest.h>

#include <string>

#include "Files/Base/DebugSwitches.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/javascript/JS_StandardTesting.h"
#include "Files/Runner/Modules.h"

namespace {

// Runs on the standard objects set up by the base fixture. The reads, writes and deletes are
// called directly with hand-built references, so no bytecode runs.
class ThroughValue : public StandardObjectsTest {
protected:
    // The built-in variables must be registered before start-up, or the lookup of "x" in the
    // instance test finds no id.
    void BeforeStartUp() override { Variable_InitBuiltins(Runner_Modules()); }
    void TearDown() override {
        // The switch is global, so it is put back here for the tests that follow, even when one of
        // them ends early.
        g_DebugSwitches.vmBadRefsIgnore = false;
        StandardObjectsTest::TearDown();
    }
    // The reference to a property name as the interpreter hands it over.
    static ThroughValueRef Ref(const char* name) {
        // Ids of named variables start at VARIABLE_SLOT_BASE, and the name is added when it is
        // new. The same id appears in the error texts.
        const int32_t id = VARIABLE_SLOT_BASE + Variable_FindOrAddName(nullptr, name);
        return {"<unknown_object>", name, id, ARRAY_INDEX_NONE};
    }
    // Gives the text of the exception raised, empty when there was none; the bool result is
    // dropped, so callers judge by the text and by *out.
    static std::string Read(const ScriptValue& holder, const char* name, ScriptValue* out) {
        return Raised([&] { VM_GetThroughValue(&holder, Ref(name), out); });
    }
};

TEST_F(ThroughValue, HoldersThatNameNoObjectRaiseWhatTheirKindCalls) {
    // The id depends on which names were added before, so the expected text is built from it. The
    // -2147483648 is ARRAY_INDEX_NONE as the message prints it.
    const int32_t id = Ref("foo").id;
    const std::string unresolved = "Variable <unknown_object>.foo(" + std::to_string(id) + ", -2147483648)";
    int anything = 0;
    struct Case {
        const char* what;
        ScriptValue holder;
        bool ignoreBadReferences;
        std::string raised;
        uint32_t resultKind;
    } cases[] = {
        {"undefined", ScriptValue::Undefined(), false, "TypeError: " + unresolved + " cannot be resolved.",
         VALUE_UNSET},
        {"undefined, bad references ignored", ScriptValue::Undefined(), true, "", VALUE_UNDEFINED},
        {"unset", ScriptValue::Unset(), false, "ReferenceError: " + unresolved + " cannot be resolved.", VALUE_UNSET},
        {"unset, bad references ignored", ScriptValue::Unset(), true, "", VALUE_UNDEFINED},
        {"null", ScriptValue::Null(), false, "TypeError: unable to convert to object", VALUE_UNSET},
        {"a pointer", ScriptValue::Ptr(&anything), false, "TypeError: unable to convert to object", VALUE_UNSET},
    };
    for (Case& c : cases) {
        g_DebugSwitches.vmBadRefsIgnore = c.ignoreBadReferences;
        // Starting from unset tells the two outcomes apart: a read that raises must leave it
        // unset, while an ignored bad reference must overwrite it with undefined.
        ScriptValue out = ScriptValue::Unset();
        EXPECT_EQ(Read(c.holder, "foo", &out), c.raised) << c.what;
        EXPECT_EQ(out.Kind(), c.resultKind) << c.what;
        ScriptValue_Free(&out);
    }
    g_DebugSwitches.vmBadRefsIgnore = false;
    const ScriptValue undefined;
    const ScriptValue seven = ScriptValue::Real(7);
    EXPECT_EQ(Raised([&] { VM_SetThroughValue(&undefined, Ref("foo"), &seven); }),
              "TypeError: " + unresolved + " cannot be resolved.");
    const ScriptValue key = Text("foo");
    // A real number is no container either. The keyed form shows the name in brackets, where the
    // write above shows it after a dot.
    EXPECT_EQ(Raised([&] { VM_SetByKey(&seven, &key, Ref("foo"), &seven); }),
              "TypeError: Variable <unknown_object>[foo](" + std::to_string(id) + ", -2147483648) cannot be resolved.");
}

TEST_F(ThroughValue, AnInstanceKeepsItsVariablesAndBuiltInsById) {
    // The slot count is global, so it is raised only while the instance is constructed and put
    // back at once.
    const int32_t savedSlotCount = g_InstanceSlotCount;
    g_InstanceSlotCount = 8;  // as a game that declares instance variables
    auto* instance = new CInstance(5, 6, -1, -1, false);
    g_InstanceSlotCount = savedSlotCount;
    const ScriptValue holder = JS_ObjectValue(instance);
    const ScriptValue twelve = ScriptValue::Real(12);
    // A built-in is named by its own id, without VARIABLE_SLOT_BASE, so the reference for x is
    // written out by hand and not made by Ref.
    const int32_t x = Variable_FindBuiltin("x");
    ASSERT_GE(x, 0);
    EXPECT_TRUE(VM_SetThroughValue(&holder, {"", "x", x, ARRAY_INDEX_NONE}, &twelve));
    EXPECT_TRUE(VM_SetThroughValue(&holder, Ref("speedup"), &twelve));
    ScriptValue out = ScriptValue::Unset();
    EXPECT_EQ(Read(holder, "speedup", &out), "");
    EXPECT_EQ(out.real, 12);
    // Reading the field directly shows that the write reached the built-in itself and not a
    // variable slot of the same name.
    EXPECT_EQ(instance->x, 12);
    // A variable that was never set reads as undefined on an instance, with no exception.
    EXPECT_EQ(Read(holder, "nothing", &out), "");
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    // By key: the name finds the built-in or the slot.
    const ScriptValue key = Text("speedup");
    const ScriptValue xKey = Text("x");
    // The reference names "element", which this instance never got, so 12 can only come from the
    // key.
    EXPECT_TRUE(VM_GetByKey(&holder, &xKey, Ref("element"), &out));
    EXPECT_EQ(out.real, 12);
    EXPECT_TRUE(VM_GetByKey(&holder, &key, Ref("element"), &out));
    EXPECT_EQ(out.real, 12);
    ScriptValue_Free(&out);
    delete instance;
}

TEST_F(ThroughValue, KeyedAccessOfArraysTakesNumbersAsElementsAndTextsAsNames) {
    // A runner array shared with a variable: the element is written into the variable's array.
    ScriptValue variable;
    ScriptValue ten = ScriptValue::Real(10);
    ScriptValue_SetElement(&variable, &ten, 2);
    const ScriptValue onStack = variable;
    // A fractional key is cut, not rounded: 2.7 names element 2, which holds 10 here and 3 in the
    // Array object below. Rounding would give element 3, which neither array has.
    const ScriptValue two = ScriptValue::Real(2.7);
    ScriptValue out;
    EXPECT_TRUE(VM_GetByKey(&onStack, &two, Ref("element"), &out));
    EXPECT_EQ(out.real, 10);
    const ScriptValue eleven = ScriptValue::Real(11);
    EXPECT_TRUE(VM_SetByKey(&onStack, &two, Ref("element"), &eleven));
    ScriptValue element;
    // Read back from the variable and not from the stack copy, since the point is that both share
    // one array.
    ASSERT_TRUE(ScriptValue_GetElement(&element, &variable, 2));
    EXPECT_EQ(element.real, 11);

    // An Array object: a number names an element, a text a property ("length" through its accessor).
    ScriptValue array = Numbers({1, 2, 3});
    EXPECT_EQ(Raised([&] { VM_GetByKey(&array, &two, Ref("element"), &out); }), "");
    EXPECT_EQ(out.real, 3);
    const ScriptValue length = Text("length");
    EXPECT_EQ(Raised([&] { VM_GetByKey(&array, &length, Ref("element"), &out); }), "");
    EXPECT_EQ(out.real, 3);
    const ScriptValue five = ScriptValue::Real(5);
    // Writing element 5 of a three-element array extends it to six; elements 3 and 4 were never
    // written and are listed as u.
    EXPECT_EQ(Raised([&] { VM_SetByKey(&array, &five, Ref("element"), &eleven); }), "");
    EXPECT_EQ(Elements(array), "1 2 3 u u 11");
    const ScriptValue undefined;
    // Only the start of the text is compared, so the check does not depend on how the key and id
    // are printed.
    EXPECT_EQ(Raised([&] { VM_GetByKey(&undefined, &two, Ref("element"), &out); }).rfind("TypeError: Variable", 0), 0u);
    ScriptValue_Free(&out);
    ScriptValue_Free(&element);
    ScriptValue_Free(&variable);
    ScriptValue held = onStack;
    ScriptValue_Free(&held);
}

TEST_F(ThroughValue, DeletesRunTheObjectsDeleteAndRefuseAnUnsetHolder) {
    VLObjectBase* object = Plain();
    ScriptValue holder = JS_ObjectValue(object);
    Keep(holder);
    Define(object, "loose", ScriptValue::Real(1), PROP_ATTRIBUTES);
    // This property gets the enumerable and writable flags alone, so it may be changed but not
    // deleted.
    Define(object, "fixed", ScriptValue::Real(2), PROP_ENUMERABLE | PROP_WRITABLE);
    ScriptValue result;
    EXPECT_EQ(Raised([&] { VM_DeleteThroughValue(&holder, nullptr, Ref("loose"), &result); }), "");
    EXPECT_EQ(result.Kind(), VALUE_BOOL);
    EXPECT_EQ(result.real, 1);
    const ScriptValue key = Text("fixed");
    // A refused delete is no exception: the call raises nothing and the refusal shows as 0 in the
    // bool result.
    EXPECT_EQ(Raised([&] { VM_DeleteThroughValue(&holder, &key, Ref("element"), &result); }), "");
    EXPECT_EQ(result.real, 0);
    ScriptValue out;
    // The results are checked against the object: the deleted property now reads as undefined, and
    // the refused one still holds 2.
    EXPECT_EQ(Read(holder, "loose", &out), "");
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Read(holder, "fixed", &out), "");
    EXPECT_EQ(out.real, 2);
    const ScriptValue unset = ScriptValue::Unset();
    EXPECT_EQ(Raised([&] { VM_DeleteThroughValue(&unset, nullptr, Ref("loose"), &result); }),
              "ReferenceError: Cannot find variable to delete");
}

}  // namespace
