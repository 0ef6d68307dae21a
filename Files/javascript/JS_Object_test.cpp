/*
 * Checks the script object model from the native side: defining, assigning, reading and deleting
 * properties, converting descriptors, Array storage, error objects, value comparison and UTF-16
 * text. The tests call the JS_ routines directly on small objects, with no script running, and
 * then look at return codes, attribute flags and reference counts. A raised error therefore stays
 * behind as the pending exception, which PendingMessage turns into text. The native getter and
 * setter report through file-level globals, so a test must reset what it relies on before using
 * them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Code/BuiltinResult.h"
#include "Files/Code/CodeSeams.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance.h"
#include "Files/Run/ResourceObject.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ValueTesting.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Runtime.h"
#include "Files/javascript/JS_UTF16.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/support/RunnerTest.h"
#include "Files/javascript/Function_JSInternal.h"

namespace {

// The value holds a reference to its string, so the caller has to release it with
// ScriptValue_Free.
ScriptValue Text(const char* text) {
    ScriptValue value;
    ScriptValue_InitString(&value, text);
    return value;
}

// A null text pointer becomes an empty string, because a std::string must not be built from null.
std::string TextOf(const ScriptValue& value) {
    const char* text = ScriptValue_GetCString(&value);
    return text ? text : "";
}

// A property's value as JS_Get gives it.
ScriptValue Get(VLObjectBase* object, const char* name) {
    ScriptValue value;
    // Expects rather than asserts, since a helper that returns a value can't use gtest's fatal
    // checks. After a failure the caller still gets the value as it stands.
    EXPECT_EQ(JS_Get(object, &value, name), CONV_DONE) << name;
    return value;
}

// The message of the pending exception when it is an error object.
std::string PendingMessage() {
    // Joins the two properties as "name: message", for example "RangeError: NoMessage". Both
    // strings are copied before their values are released.
    const ScriptValue* pending = JS_PendingException();
    if (pending->Kind() != VALUE_OBJECT || !pending->obj) return "(no error object)";
    ScriptValue name = Get(pending->obj, "name"), message = Get(pending->obj, "message");
    std::string text = TextOf(name) + ": " + TextOf(message);
    ScriptValue_Free(&name);
    ScriptValue_Free(&message);
    return text;
}

// Each test runs between a fresh set of name tables and a full runner reset, so objects made in
// one test must not be kept for the next.
class ObjectModel : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        Variable_InitNameTables(4, 4, 0);
    }
    void TearDown() override { Runner_ResetAll(); }

    // The local value only carries the result; callers work with the bare object pointer.
    VLObjectBase* Plain() {
        ScriptValue value;
        return JS_MakePlainObject(&value);
    }
    // A new Array object of the elements given (through the literal builder).
    VLObjectBase* ArrayOf(std::initializer_list<double> numbers) {
        std::vector<ScriptValue> elements;
        for (double n : numbers) elements.push_back(ScriptValue::Real(n));
        ScriptValue result;
        F_JS_NewArray(result, nullptr, nullptr, static_cast<int>(elements.size()), elements.data());
        return result.obj;
    }
};

// Records the self and value of every call of the setter below.
VLObjectBase* g_setterSelf = nullptr;
double g_setterValue = 0;
// self is the object that was assigned to, passed as a CInstance pointer and cast back to its
// base. A recorded value of -1 marks a call without an argument.
void RecordingSetter(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    g_setterSelf = static_cast<VLObjectBase*>(self);
    g_setterValue = argc > 0 ? args[0].real : -1;
}
// The constant lets a read through the getter (42) be told from a value stored by an assignment
// (7).
void FortyTwo(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = ScriptValue::Real(42); }

TEST_F(ObjectModel, PutThroughAnInheritedSetterCallsItOnTheReceiver) {
    VLObjectBase* prototype = Plain();
    VLObjectBase* object = Plain();
    object->prototype = prototype;
    ScriptValue pair = JS_ObjectValue(JS_CreateNativeAccessor(FortyTwo, RecordingSetter));
    // The accessor sits on the prototype only, so the assignment to object has to find it by
    // walking the chain.
    JS_DefineValue(prototype, "size", &pair, PROP_CONFIGURABLE);
    // The global outlives a test, so it is cleared to make sure the pointer compared below comes
    // from this assignment.
    g_setterSelf = nullptr;

    ScriptValue seven = ScriptValue::Real(7);
    EXPECT_TRUE(JS_Put(object, &seven, "size", false));
    EXPECT_EQ(g_setterSelf, object);
    EXPECT_EQ(g_setterValue, 7);
    // If the assignment had stored 7 on the object itself, that own property would hide the
    // accessor from later reads.
    ScriptValue own;
    JS_GetOwnProperty(object, &own, "size");
    EXPECT_EQ(own.Kind(), VALUE_UNSET) << "no own property is made";
    ScriptValue read = Get(object, "size");
    EXPECT_EQ(read.real, 42) << "reads go through the getter";
}

TEST_F(ObjectModel, AssignmentFollowsWritableAndExtensible) {
    VLObjectBase* object = Plain();
    ScriptValue one = ScriptValue::Real(1), two = ScriptValue::Real(2);
    // Enumerable but not writable: the assignment is refused, and with the throw flag off it
    // returns false and leaves 1 in place.
    JS_DefineValue(object, "fixed", &one, PROP_ENUMERABLE);
    EXPECT_FALSE(JS_Put(object, &two, "fixed", false));
    EXPECT_EQ(Get(object, "fixed").real, 1);
    EXPECT_TRUE(JS_Put(object, &two, "free", false));
    ScriptValue stored;
    JS_GetOwnProperty(object, &stored, "free");
    // Assigning to an absent name creates the property with all the attributes, unlike a
    // definition, which takes just the flags it is given.
    EXPECT_EQ(stored.flags & PROP_ATTRIBUTES, PROP_ATTRIBUTES);

    // A property holding undefined counts as absent for a definition, even when fixed.
    ScriptValue undefined;
    JS_DefineValue(object, "hole", &undefined, 0);
    // The attributes are 0, which would normally refuse a new value. The undefined already there
    // lets the definition through, and 1 reports success.
    EXPECT_EQ(JS_DefineValue(object, "hole", &two, 0), 1);
    EXPECT_EQ(Get(object, "hole").real, 2);
    // Once the flag is cleared new names are refused: a definition returns 0, and JS_CanPut gives
    // the same answer without trying a write.
    object->flags &= static_cast<uint8_t>(~OBJECT_FLAG_EXTENSIBLE);
    EXPECT_EQ(JS_DefineValue(object, "new", &two, PROP_ATTRIBUTES), 0);
    EXPECT_FALSE(JS_CanPut(object, "new"));
}

TEST_F(ObjectModel, AccessorRedefinitionFollowsTheDataRules) {
    VLObjectBase* object = Plain();
    ScriptValue first = JS_ObjectValue(JS_CreateNativeAccessor(FortyTwo, RecordingSetter));
    ScriptValue second = JS_ObjectValue(JS_CreateNativeAccessor(FortyTwo, RecordingSetter));
    // The attributes travel in the value's own flags, so they are set before each definition.
    first.flags = PROP_CONFIGURABLE;
    ASSERT_EQ(JS_DefineOwnProperty(object, "p", &first, false), 1);
    // Replaces the pair and also drops the configurable attribute, so this call itself locks the
    // property for the steps that follow.
    second.flags = 0;
    EXPECT_EQ(JS_DefineOwnProperty(object, "p", &second, false), 1) << "a configurable accessor may change";
    // Now fixed: the same pair again is fine, another one is refused (2 with the throw flag).
    EXPECT_EQ(JS_DefineOwnProperty(object, "p", &second, false), 1);
    // A separate pair object that is given the getter and setter of second. Its acceptance shows
    // that the two functions are compared, not the object holding them.
    ScriptValue same = JS_ObjectValue(JS_NewAccessorPair(nullptr, nullptr));
    *JS_InternalSlot(same.obj, 0) = *JS_InternalSlot(second.obj, 0);
    *JS_InternalSlot(same.obj, 1) = *JS_InternalSlot(second.obj, 1);
    EXPECT_EQ(JS_DefineOwnProperty(object, "p", &same, false), 1) << "same getter and setter";
    // first is built on the same two native routines but is still refused: the function objects
    // must be identical, not merely the code they run.
    first.flags = 0;
    EXPECT_EQ(JS_DefineOwnProperty(object, "p", &first, false), 0);
    EXPECT_EQ(JS_DefineOwnProperty(object, "p", &first, true), 2);
}

TEST_F(ObjectModel, DescriptorsConvertBothWays) {
    VLObjectBase* descriptor = Plain();
    ScriptValue descriptorValue = JS_ObjectValue(descriptor);
    ScriptValue yes = ScriptValue::Bool(true), five = ScriptValue::Real(5);
    JS_DefineValue(descriptor, "enumerable", &yes, PROP_ATTRIBUTES);
    ScriptValue result;
    // A return of 0 means the descriptor converted. With no "value" the result is undefined, and
    // the attributes found are in its flags.
    ASSERT_EQ(JS_ToPropertyDescriptor(&result, &descriptorValue), 0);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(result.flags, PROP_ENUMERABLE);

    JS_DefineValue(descriptor, "value", &five, PROP_ATTRIBUTES);
    ScriptValue getter = JS_ObjectValue(JS_NewNativeFunction(FortyTwo, 0));
    // The descriptor already has "value", so adding "get" makes it both data and accessor, which
    // is reported as 1.
    JS_DefineValue(descriptor, "get", &getter, PROP_ATTRIBUTES);
    EXPECT_EQ(JS_ToPropertyDescriptor(&result, &descriptorValue), 1) << "value and get together";

    // The other direction: each flag becomes a bool property. Configurable and writable are set,
    // so those read 1, and the missing enumerable flag reads 0.
    ScriptValue stored = ScriptValue::Real(3);
    stored.flags = PROP_CONFIGURABLE | PROP_WRITABLE;
    ScriptValue made;
    ASSERT_EQ(JS_FromPropertyDescriptor(&made, &stored), CONV_DONE);
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Get(made.obj, "value").real, 3);
    EXPECT_EQ(Get(made.obj, "writable").real, 1);
    EXPECT_EQ(Get(made.obj, "enumerable").real, 0);
    EXPECT_EQ(Get(made.obj, "configurable").real, 1);
}

TEST_F(ObjectModel, ArrayDeleteAndLength) {
    VLObjectBase* array = ArrayOf({10, 11, 12});
    VLObjectBase* store = JS_ElementStore(array);
    ASSERT_NE(store, nullptr);
    // Room is reserved beyond the three elements, so capacity and length have to be checked
    // separately.
    EXPECT_EQ(store->slotCapacity, 8);
    EXPECT_EQ(Get(array, "length").real, 3);

    ScriptValue done;
    // Deleting a middle element leaves a hole: the later elements stay where they are, the length
    // stays 3, and index 1 reads as undefined.
    JS_Delete(array, &done, "1", false);
    EXPECT_EQ(done.real, 1);
    EXPECT_EQ(Get(array, "length").real, 3);
    EXPECT_EQ(Get(array, "1").Kind(), VALUE_UNDEFINED);
    // Index 5 lies past the end and the result is 0, whereas deletion of an absent property in
    // standard JavaScript gives true.
    JS_Delete(array, &done, "5", false);
    EXPECT_EQ(done.real, 0);

    // Shrinking frees the elements from the new length up; growing reads as undefined.
    ScriptValue shared = Text("kept once");
    ScriptValue index = ScriptValue::Real(2);
    JS_PutByKey(&done, &index, &shared);  // not an object: nothing
    ScriptValue arrayValue = JS_ObjectValue(array);
    ASSERT_TRUE(JS_PutByKey(&arrayValue, &index, &shared));
    // One reference belongs to the local value and one to element 2, which makes the release below
    // visible in the count.
    EXPECT_EQ(shared.str->refCount, 2);
    // A length of 2 keeps indices 0 and 1. Element 2 must drop its reference, bringing the count
    // back to 1, and the store shrinks to exactly two slots.
    ScriptValue two = ScriptValue::Real(2);
    EXPECT_TRUE(JS_Put(array, &two, "length", false));
    EXPECT_EQ(shared.str->refCount, 1) << "element 2 was released";
    EXPECT_EQ(store->slotCapacity, 2);
    EXPECT_EQ(Get(array, "length").real, 2);
    ScriptValue ten = ScriptValue::Real(10);
    // Growing from 2 to 10 adds no values: index 9 reads as undefined and element 0 keeps its 10.
    JS_Put(array, &ten, "length", false);
    EXPECT_EQ(Get(array, "length").real, 10);
    EXPECT_EQ(Get(array, "9").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Get(array, "0").real, 10);
    ScriptValue_Free(&shared);
}

TEST_F(ObjectModel, AnOversizedArrayLengthIsARangeErrorAndChangesNothing) {
    VLObjectBase* array = ArrayOf({1, 2});
    QuietErrors quiet;  // no handler outside the interpreter: the report is only marked
    // This is 2^32 - 1, the largest length the ECMAScript standard allows, yet it is refused here.
    // The refusal must come before the length or the store is touched.
    ScriptValue huge = ScriptValue::Real(4294967295.0);
    JS_Put(array, &huge, "length", false);
    EXPECT_EQ(PendingMessage(), "RangeError: NoMessage");
    EXPECT_EQ(Get(array, "length").real, 2);
    EXPECT_EQ(JS_ElementStore(array)->slotCapacity, 8);
    // Writing index 1 << 30 would need a length of 1073741825, so the element write is refused as
    // well and the Array keeps its two elements.
    ScriptValue arrayValue = JS_ObjectValue(array), far = ScriptValue::Real(1 << 30), one = ScriptValue::Real(1);
    EXPECT_FALSE(JS_PutByKey(&arrayValue, &far, &one));
    EXPECT_EQ(Get(array, "length").real, 2);
}

TEST_F(ObjectModel, ErrorObjectsAndTheirReadOnlyMessage) {
    ScriptValue error;
    // Called with no arguments, so the message is empty, while the name still tells which kind of
    // error it is.
    JS_TypeErrorCall(error, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(error.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(error.obj->className, "Error");
    EXPECT_EQ(TextOf(Get(error.obj, "message")), "");
    EXPECT_EQ(TextOf(Get(error.obj, "name")), "TypeError");
    EXPECT_EQ(TextOf(Get(error.obj, "callstack")), "");
    VLObjectBase* holder = JS_InternalObject(error.obj, JS_InternalSlot_Prototype);
    ASSERT_NE(holder, nullptr);
    // The link runs both ways: the object held in the error's prototype slot names the error
    // object itself as its constructor.
    EXPECT_EQ(Get(holder, "constructor").obj, error.obj);

    QuietErrors quiet;
    ScriptValue other = Text("changed");
    // The throw flag is on, so the refused write both returns false and leaves a new TypeError
    // pending. Its "NoMessage" text tells it from the object under test, whose message stays
    // empty.
    EXPECT_FALSE(JS_Put(error.obj, &other, "message", true));
    EXPECT_EQ(PendingMessage(), "TypeError: NoMessage");
    EXPECT_EQ(TextOf(Get(error.obj, "message")), "");
    ScriptValue_Free(&other);
}

TEST_F(ObjectModel, SameValueAndTruth) {
    ScriptValue object = JS_ObjectValue(Plain()), another = JS_ObjectValue(Plain());
    ScriptValue a = Text("ab"), b = Text("ab"), zero = Text("0"), empty = Text("");
    // The rows fix rules that differ from the standard's SameValue: NaN doesn't equal itself, 0
    // equals -0, and two true bools compare as different. Strings compare by content, objects by
    // identity, and numbers of different kinds never match, as with Int32 3 and Real 3.
    struct Case {
        ScriptValue x, y;
        bool same;
    } cases[] = {
        {ScriptValue::Real(NAN), ScriptValue::Real(NAN), false},
        {ScriptValue::Real(0.0), ScriptValue::Real(-0.0), true},
        {ScriptValue::Bool(true), ScriptValue::Bool(true), false},
        {ScriptValue::Undefined(), ScriptValue::Null(), false},
        {ScriptValue::Null(), ScriptValue::Null(), true},
        {a, b, true},
        {object, object, true},
        {object, another, false},
        {ScriptValue::Int32(3), ScriptValue::Real(3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(JS_SameValue(&c.x, &c.y), c.same);
    // For a string only emptiness counts, so "0" is true although the number zero is not.
    EXPECT_TRUE(JS_ToBoolean(&zero));
    EXPECT_FALSE(JS_ToBoolean(&empty));
    ScriptValue minusOne = ScriptValue::Int64(-1), nan = ScriptValue::Real(NAN);
    EXPECT_TRUE(JS_ToBoolean(&minusOne));
    EXPECT_FALSE(JS_ToBoolean(&nan));
    EXPECT_TRUE(JS_ToBoolean(&object));
    // Rows of the table use these texts, so they are released only after the last comparison.
    for (ScriptValue* text : {&a, &b, &zero, &empty}) ScriptValue_Free(text);
}

TEST_F(ObjectModel, Utf16UnitsOfUtf8Texts) {
    // The first row needs a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper ten bits
    // 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00. Five bytes of UTF-8 thus become three
    // units.
    struct Case {
        const char* text;
        std::vector<uint16_t> units;
    } cases[] = {
        {"a\xF0\x9F\x98\x80", {0x0061, 0xD83D, 0xDE00}},
        {"\xD0\x9F\xD1\x80\xD0\xB8", {0x041F, 0x0440, 0x0438}},
        {"", {}},
    };
    for (const Case& c : cases) {
        C_UTF16String text(c.text);
        // Asserts the count first, so the loop can't read past the converted units.
        ASSERT_EQ(text.count, static_cast<int32_t>(c.units.size()));
        for (size_t i = 0; i < c.units.size(); ++i) EXPECT_EQ(text.units[i], c.units[i]) << i;
    }
    C_UTF16String haystack("abab"), needle("bab"), empty("");
    EXPECT_EQ(haystack.IndexOf(needle, 0), 1);
    // From index 2 only "ab" is left, too short for "bab".
    EXPECT_EQ(haystack.IndexOf(needle, 2), -1);
    // An empty needle matches where the search starts, and the start of 10 is cut back to the
    // text's length, 4.
    EXPECT_EQ(haystack.IndexOf(empty, 10), 4);
    // The split separator matcher: at the end only the empty separator matches.
    EXPECT_EQ(JS_SplitMatchString("a,b", 1, ","), 2);
    EXPECT_EQ(JS_SplitMatchString("a,b", 3, ","), -1);
    EXPECT_EQ(JS_SplitMatchString("a,b", 3, ""), 3);
    // The matcher tests the given position only: 0 holds 'a', and it doesn't search on to the
    // comma. A hit returns the position after the separator, so the comma at 1 gives 2.
    EXPECT_EQ(JS_SplitMatchString("a,b", 0, ","), -1);
}

TEST_F(ObjectModel, ObjectsPrintThroughTheirToString) {
    VLObjectBase* object = Plain();
    char* text = JS_ObjectToStringText(object);
    EXPECT_STREQ(text, "[object Object]");
    // The caller owns the returned text and frees it before the pointer is used again.
    Mem_Free(text);
    ScriptValue method = JS_ObjectValue(JS_NewNativeFunction(
        [](ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { Result_SetString(result, "mine"); }, 0));
    // An own toString hides the inherited one, so the same call on the same object now gives the
    // method's text.
    JS_DefineValue(object, "toString", &method, PROP_ATTRIBUTES);
    text = JS_ObjectToStringText(object);
    EXPECT_STREQ(text, "mine");
    Mem_Free(text);
}

TEST_F(ObjectModel, ResourceNamesTheLaterKindsIndex) {
    // The test makes its own global object, since the resource object is looked up there as a
    // property.
    g_GlobalObject = VLObjectBase_Alloc(4, VALUE_UNSET, false);
    Sprite_CreateEmpty();
    Sprite_CreateEmpty();
    // Three sprites against two scripts put the shared name at a different index in each kind, so
    // the number read back shows which kind won.
    const int sprite = Sprite_CreateEmpty();
    const std::string name = Sprite_GetName(sprite);
    Script_Add("first_script", -1);
    const int32_t script = Script_Add(name.c_str(), -1);
    ASSERT_NE(script, sprite);
    JS_CreateResourceObject();
    ScriptValue* held = g_GlobalObject->GetSlotByName("resource");
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->Kind(), VALUE_OBJECT);
    // Enumerable alone, so the resource property itself is neither writable nor configurable.
    EXPECT_EQ(held->flags, PROP_ENUMERABLE);
    VLObjectBase* resource = held->obj;
    EXPECT_EQ(Get(resource, name.c_str()).real, script);
    EXPECT_EQ(Get(resource, "first_script").real, 0);
    ScriptValue other = ScriptValue::Real(99);
    EXPECT_FALSE(JS_Put(resource, &other, "first_script", false)) << "resource entries are read-only";
    Script_FreeAll(true);
    Sprite_Free();
    VLObjectBase_Free(g_GlobalObject, false);
    // Cleared after the free so that nothing run later, TearDown included, finds a pointer to
    // released memory.
    g_GlobalObject = nullptr;
}

}  // namespace
