// Function.prototype: apply, call, bind and toString; Boolean and the error kinds; the
// constructor entry points.
#include <gtest/gtest.h>

#include <cmath>

#include "Files/javascript/JS_ConstructEntry.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_StandardTesting.h"
#include "Files/javascript/Function_JSInternal.h"

namespace {

// What the recording function saw.
VLObjectBase* g_self = nullptr;
// Record frees these values before storing new ones, so a test has to read what it needs before
// the next recorded call.
std::vector<ScriptValue> g_args;

// Returns the argument count as its result, so a caller can check how many arguments arrived from
// the return value alone, without looking at g_args.
void Record(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    g_self = reinterpret_cast<VLObjectBase*>(self);
    // Freed before the assign below, which overwrites the elements and would lose whatever the old
    // values still hold.
    for (ScriptValue& seen : g_args) ScriptValue_Free(&seen);
    g_args.assign(args, args + argc);
    result = ScriptValue::Real(argc);
}

// Gives each test a new native function, m_target, whose body is Record. Tests use it as the this
// of a Function.prototype method, then read g_self and g_args to see what reached the function.
class FunctionPrototype : public StandardObjectsTest {
protected:
    // The base set-up comes first because the lines after it use g_GlobalObject and create a
    // function object.
    void SetUp() override {
        StandardObjectsTest::SetUp();
        // The recording variables outlive a test, so they are reset here; otherwise a check could
        // pass on what an earlier test left behind.
        g_self = nullptr;
        g_args.clear();
        // The declared length of 3 is what the bind test counts down from. Record itself accepts
        // any number of arguments.
        m_target = JS_NewNativeFunction(Record, 3);
        // As a property of the global object the function is also reachable from there, not just
        // through m_target.
        Define(g_GlobalObject, "target", JS_ObjectValue(m_target), PROP_ATTRIBUTES);
    }
    void TearDown() override {
        // The recorded values are released while the base fixture is still up.
        for (ScriptValue& seen : g_args) ScriptValue_Free(&seen);
        g_args.clear();
        StandardObjectsTest::TearDown();
    }
    // target.method(args...)
    ScriptValue OnTarget(const char* method, std::vector<ScriptValue> args) {
        // The method is looked up on Function.prototype and m_target is passed as its this, which
        // is what target.method(...) does in a script.
        return Call(g_JSPrototypes.function, method, m_target, std::move(args));
    }
    VLObjectBase* ArrayOf(std::vector<ScriptValue> elements) {
        ScriptValue result;
        F_JS_NewArray(result, nullptr, nullptr, static_cast<int>(elements.size()), elements.data());
        return result.obj;
    }
    CScriptRef* m_target = nullptr;
};

TEST_F(FunctionPrototype, ApplyAndCallChooseThisAndArguments) {
    VLObjectBase* list = ArrayOf({ScriptValue::Real(1), ScriptValue::Real(2)});
    // Record returns its argument count, so 2 shows that both list elements were spread into
    // separate arguments.
    EXPECT_EQ(OnTarget("apply", {ScriptValue::Null(), JS_ObjectValue(list)}).real, 2);
    EXPECT_EQ(g_self, g_GlobalObject) << "null this is the global object";
    EXPECT_EQ(g_args[1].real, 2);

    // An object with a length of 2 but an element at index 0 alone. apply reads indices up to
    // length, so the gap at 1 must arrive as undefined, and not as the unset kind that marks an
    // absent property.
    VLObjectBase* arrayLike = Plain();
    Define(arrayLike, "length", ScriptValue::Real(2), PROP_ATTRIBUTES);
    Define(arrayLike, "0", TestString("a"), PROP_ATTRIBUTES);
    VLObjectBase* self = Plain();
    OnTarget("apply", {JS_ObjectValue(self), JS_ObjectValue(arrayLike)});
    EXPECT_EQ(g_self, self);
    ASSERT_EQ(g_args.size(), 2u);
    EXPECT_EQ(Text(g_args[0]), "a");
    EXPECT_EQ(g_args[1].Kind(), VALUE_UNDEFINED);

    EXPECT_EQ(OnTarget("apply", {}).real, 0) << "missing arguments read as undefined";
    // The previous call left g_self at another object, so this shows that an undefined this was
    // replaced by the global object as well.
    EXPECT_EQ(g_self, g_GlobalObject);

    // call takes its first argument as this and moves the rest down by one, so the 7 passed second
    // is recorded at index 0.
    OnTarget("call", {ScriptValue::Bool(true), ScriptValue::Real(7)});
    // An assertion that stops the test, because the next line reads through the pointer.
    ASSERT_NE(g_self, nullptr);
    EXPECT_STREQ(g_self->className, "Boolean") << "a primitive this is wrapped";
    ASSERT_EQ(g_args.size(), 1u);
    EXPECT_EQ(g_args[0].real, 7);

    // The first row has a callable this, so the bad second argument is what apply refuses; the
    // next three fail on a plain object as this. In the last row Function.prototype can be called,
    // yet toString still refuses it.
    const struct {
        const char* method;
        std::vector<ScriptValue> args;
        VLObjectBase* self;
        const char* error;
    } refusals[] = {
        {"apply",
         {ScriptValue::Null(), ScriptValue::Real(5)},
         m_target,
         "TypeError: Second argument to Function.prototype.apply is not an object"},
        {"apply", {}, Plain(), "TypeError: Using Function.prototype.apply on a non-callable object"},
        {"call", {}, Plain(), "TypeError: Using Function.prototype.call on a non-callable object"},
        {"bind", {}, Plain(), "TypeError: Using Function.prototype.bind on a non-callable object"},
        {"toString", {}, Plain(), "TypeError: NoMessage"},
        {"toString", {}, g_JSPrototypes.function, "TypeError: NoMessage"},
    };
    // The method is always taken from Function.prototype and the row's object passed as this,
    // since a plain object would not find these methods by itself.
    for (const auto& refusal : refusals) {
        EXPECT_EQ(Raised([&] { Call(g_JSPrototypes.function, refusal.method, refusal.self, refusal.args); }),
                  refusal.error)
            << refusal.method;
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and leaves the rest of the text open.
    EXPECT_EQ(Text(OnTarget("toString", {})).rfind("function ", 0), 0u);
}

// The bound length is the target's length less the number of bound arguments, not below zero. With
// a target length of 3, one bound argument gives 2, four give 0 and none gives 3.
TEST_F(FunctionPrototype, BindFixesThisAndShortensLength) {
    VLObjectBase* self = Plain();
    // 3.5 is a value the Array constructor refuses as a length, so binding it would raise a
    // RangeError if the bound list were built by that route.
    ScriptValue one = OnTarget("bind", {JS_ObjectValue(self), ScriptValue::Real(3.5)});
    ASSERT_EQ(one.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Get(one.obj, "length").real, 2);
    ScriptValue four = OnTarget("bind", {JS_ObjectValue(self), ScriptValue::Real(1), ScriptValue::Real(2),
                                         ScriptValue::Real(3), ScriptValue::Real(4)});
    EXPECT_EQ(Get(four.obj, "length").real, 0);
    // With no arguments at all there is not even a this to bind, and the full length remains.
    EXPECT_EQ(Get(OnTarget("bind", {}).obj, "length").real, 3);

    ScriptValue result;
    // The caller offers a different object as this, so finding self in g_self can come only from
    // the binding.
    JS_Call(Plain(), &result, &one, 0, nullptr);
    EXPECT_EQ(g_self, self) << "the bound this replaces the caller's";

    // One number among the bound arguments is an element, not a length to check.
    VLObjectBase* bound = Object(one.obj, "[[BoundArgs]]");
    ASSERT_NE(bound, nullptr);
    // A length of 1 shows that the bound this is not stored among the bound arguments.
    EXPECT_EQ(Get(bound, "length").real, 1);
    EXPECT_EQ(Get(bound, "0").real, 3.5);

    // Reading either name on a bound function raises an error instead of giving undefined, so code
    // that walks over a function's properties must expect it.
    for (const char* name : {"caller", "arguments"}) {
        EXPECT_EQ(Raised([&] {
                      ScriptValue read;
                      JS_Get(one.obj, &read, name);
                  }),
                  "TypeError: NoMessage")
            << name;
    }
}

TEST_F(FunctionPrototype, CallabilityByKind) {
    // The string is tested apart from the loop below because it has to be freed afterwards.
    ScriptValue text = TestString("f");
    EXPECT_FALSE(JS_IsCallable(&text));
    ScriptValue_Free(&text);
    // The plain object matters most here: being an object is not enough, it must also be a
    // function.
    for (ScriptValue value : {ScriptValue::Real(1), ScriptValue::Null(), ScriptValue::Unset(), ScriptValue::Bool(true),
                              JS_ObjectValue(Plain())}) {
        EXPECT_FALSE(JS_IsCallable(&value)) << value.Kind();
    }
    ScriptValue function = JS_ObjectValue(m_target);
    EXPECT_TRUE(JS_IsCallable(&function));
    // Declared before the bad kind is tested, so that it is in place when the fatal error is
    // reported and Seen() can tell of it.
    QuietErrors quiet;
    ScriptValue accessor;
    // The kind is written by hand to get a value outside the set JS_IsCallable accepts. The answer
    // must still be false after the error.
    accessor.kind = VALUE_ACCESSOR;
    EXPECT_FALSE(JS_IsCallable(&accessor));
    EXPECT_TRUE(quiet.Seen()) << "a kind no script value has is a fatal error";
}

TEST_F(FunctionPrototype, FunctionConstructorAndPrototype) {
    VLObjectBase* constructor = Global("Function");
    // Constructor and prototype point at each other: the internal slot leads one way, the
    // "constructor" property the other. Both links are checked, since either could be set without
    // its partner.
    EXPECT_EQ(JS_InternalObject(constructor, JS_InternalSlot_Prototype), g_JSPrototypes.function);
    EXPECT_EQ(Object(g_JSPrototypes.function, "constructor"), constructor);
    EXPECT_STREQ(g_JSPrototypes.function->className, "[[Function]]");
    EXPECT_EQ(Get(Object(g_JSPrototypes.function, "apply"), "length").real, 1);
    ScriptValue result;
    ScriptValue prototype = JS_ObjectValue(g_JSPrototypes.function);
    // Function.prototype is itself a function that does nothing: the call completes with status 0
    // and leaves undefined as its result.
    EXPECT_EQ(JS_Call(Plain(), &result, &prototype, 0, nullptr), 0);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

// "prototype" names a function's prototype slot, the one construction and instanceof use: it is
// read, written, deleted and seen as an own property through the name, and never lands in a named
// slot beside it (it read as undefined while instanceof worked). Other objects keep "prototype"
// as an ordinary property.
TEST_F(FunctionPrototype, ThePrototypeNameReachesAFunctionsPrototypeSlot) {
    VLObjectBase* array = Global("Array");
    EXPECT_EQ(Object(array, "prototype"), g_JSPrototypes.array);
    EXPECT_EQ(Object(Global("Object"), "prototype"), g_JSPrototypes.object);
    EXPECT_EQ(Object(Global("Function"), "prototype"), g_JSPrototypes.function);
    ScriptValue name = Text("prototype");
    EXPECT_EQ(Call(g_JSPrototypes.object, "hasOwnProperty", array, {name}).real, 1);
    ScriptValue replacement = JS_ObjectValue(Plain());
    // The refusal comes back as the return value, with no error raised, and the slot must still
    // hold the old object afterwards.
    EXPECT_FALSE(JS_Put(array, &replacement, "prototype", false)) << "Array's slot is read-only";
    EXPECT_EQ(Object(array, "prototype"), g_JSPrototypes.array);

    m_target->construct = JS_ScriptFunction_Construct;
    // Unset, not undefined: the property is absent, which is also what the reads after the delete
    // below expect.
    EXPECT_EQ(Get(m_target, "prototype").Kind(), VALUE_UNSET) << "absent until given";
    VLObjectBase* shared = Plain();
    Keep(JS_ObjectValue(shared));
    ScriptValue sharedValue = JS_ObjectValue(shared);
    EXPECT_TRUE(JS_Put(m_target, &sharedValue, "prototype", false));
    // The value written by name is read back both from the internal slot and by name; the two must
    // give the same object.
    EXPECT_EQ(JS_InternalObject(m_target, JS_InternalSlot_Prototype), shared);
    EXPECT_EQ(Object(m_target, "prototype"), shared);
    ScriptValue own;
    JS_GetOwnProperty(m_target, &own, "prototype");
    // All attribute bits are set on this property, in contrast to the read-only one on Array
    // above.
    EXPECT_EQ(own.flags & PROP_ATTRIBUTES, static_cast<uint32_t>(PROP_ATTRIBUTES));
    // A negative index means the name was never registered, in which case no object can have a
    // slot for it. FindSlot is therefore asked only with a valid index.
    EXPECT_EQ(Variable_FindName(m_target, "prototype") >= 0
                  ? m_target->FindSlot(Variable_FindName(m_target, "prototype"))
                  : nullptr,
              nullptr)
        << "no named slot beside the internal one";

    ScriptValue made;
    // Called directly, with the function to construct passed as self.
    JS_ScriptFunction_Construct(made, reinterpret_cast<CInstance*>(m_target), nullptr, 0, nullptr);
    Keep(made);
    EXPECT_EQ(made.obj->prototype, shared) << "what the name wrote is what construction uses";
    // The instance test must agree with construction: made has shared as its prototype, and shared
    // is what the function's slot still holds.
    EXPECT_EQ(JS_ScriptFunction_HasInstance(m_target, &made), 1);

    ScriptValue deleted;
    JS_Delete(m_target, &deleted, "prototype", false);
    EXPECT_EQ(deleted.real, 1);
    EXPECT_EQ(Get(m_target, "prototype").Kind(), VALUE_UNSET);
    // Deleting by name has to empty the internal slot too, or construction would go on using an
    // object that scripts no longer see.
    EXPECT_EQ(JS_InternalObject(m_target, JS_InternalSlot_Prototype), nullptr);

    VLObjectBase* plain = Plain();
    Keep(JS_ObjectValue(plain));
    Define(plain, "prototype", ScriptValue::Real(3), PROP_ATTRIBUTES);
    EXPECT_EQ(Get(plain, "prototype").real, 3);
    // No internal slot was made for the plain object, so the 3 is held as an ordinary property.
    EXPECT_EQ(JS_LookUpInternalSlot(plain, JS_InternalSlot_Prototype), nullptr);
}

using BooleanAndErrors = StandardObjectsTest;

TEST_F(BooleanAndErrors, BooleanObjectsAndTheirMethods) {
    ScriptValue zero = ScriptValue::Real(0);
    ScriptValue made;
    JS_BooleanConstruct(made, nullptr, nullptr, 1, &zero);
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(made.obj->className, "Boolean");
    EXPECT_EQ(made.obj->prototype, g_JSPrototypes.boolean);
    ScriptValue primitive;
    JS_GetOwnProperty(made.obj, &primitive, "[[PrimitiveValue]]");
    // The argument was the number 0, so the boolean kind shows that the value was converted before
    // it was stored.
    EXPECT_EQ(primitive.Kind(), VALUE_BOOL);
    EXPECT_EQ(primitive.real, 0);

    // The string "0" is true because a string is false only when empty; its numeric value plays no
    // part. NaN and null are both false.
    const struct {
        ScriptValue value;
        double expected;
    } truths[] = {{TestString(""), 0}, {TestString("0"), 1}, {ScriptValue::Real(NAN), 0}, {ScriptValue::Null(), 0}};
    for (const auto& truth : truths) {
        ScriptValue argument = truth.value;
        EXPECT_EQ(Call(g_GlobalObject, "Boolean", nullptr, {argument}).real, truth.expected);
    }
    // A missing argument converts like undefined, to false.
    EXPECT_EQ(Call(g_GlobalObject, "Boolean", nullptr).real, 0);

    VLObjectBase* prototype = g_JSPrototypes.boolean;
    // Boolean.prototype is itself a Boolean object holding false, so it is accepted as this.
    EXPECT_EQ(Text(Call(prototype, "toString", prototype)), "false");
    ScriptValue yes = ScriptValue::Bool(true), wrapped;
    JS_BooleanConstruct(wrapped, nullptr, nullptr, 1, &yes);
    EXPECT_EQ(Text(Call(prototype, "toString", wrapped.obj)), "true");
    EXPECT_EQ(Call(prototype, "valueOf", wrapped.obj).Kind(), VALUE_BOOL);
    EXPECT_EQ(Raised([&] { Call(prototype, "valueOf", Plain()); }),
              "TypeError: Boolean.valueOf : object is not a Boolean");
    EXPECT_EQ(Raised([&] { Call(prototype, "toString", Plain()); }),
              "TypeError: Boolean.toString : object is not a Boolean");
}

TEST_F(BooleanAndErrors, ErrorTextsAndPrototypes) {
    VLObjectBase* errorPrototype = g_JSPrototypes.error;
    // Name and message are joined by ": " only when both have text. With an empty message the name
    // stands alone, and with an empty name the message does.
    const struct {
        const char* name;
        const char* message;
        const char* text;
    } texts[] = {{"TypeError", "x", "TypeError: x"}, {"TypeError", "", "TypeError"}, {"", "m", "m"}};
    for (const auto& c : texts) {
        ScriptValue message = TestString(c.message), error;
        JS_ErrorCall(error, nullptr, nullptr, 1, &message);
        // The message is freed before toString runs, so the error must hold the text on its own
        // account.
        ScriptValue_Free(&message);
        // The slot on the error object is overwritten in place, which lets one constructor serve
        // every row, including the one with an empty name.
        ScriptValue* name = error.obj->GetSlotByName("name");
        ScriptValue_SetString(name, c.name);
        EXPECT_EQ(Text(Call(errorPrototype, "toString", error.obj)), c.text);
    }
    EXPECT_EQ(Raised([&] { Call(errorPrototype, "toString", errorPrototype); }), "TypeError: NoMessage");

    const struct {
        const char* name;
        VLObjectBase* prototype;
    } kinds[] = {{"Error", g_JSPrototypes.error},
                 {"EvalError", g_JSPrototypes.evalError},
                 {"RangeError", g_JSPrototypes.rangeError},
                 {"ReferenceError", g_JSPrototypes.referenceError},
                 {"SyntaxError", g_JSPrototypes.syntaxError},
                 {"TypeError", g_JSPrototypes.typeError},
                 {"URIError", g_JSPrototypes.uriError}};
    for (const auto& kind : kinds) {
        // Stops the test if a prototype was not built, since the checks below read through it.
        ASSERT_NE(kind.prototype, nullptr) << kind.name;
        VLObjectBase* constructor = Global(kind.name);
        EXPECT_EQ(JS_InternalObject(constructor, JS_InternalSlot_Prototype), kind.prototype);
        // Error.prototype inherits from Object.prototype, and the other six prototypes inherit
        // from Error.prototype.
        EXPECT_EQ(kind.prototype->prototype,
                  kind.prototype == g_JSPrototypes.error ? g_JSPrototypes.object : g_JSPrototypes.error);
        EXPECT_EQ(Text(Get(kind.prototype, "name")), kind.name);
        // Called as a plain function, without construction, and the result is still a new error
        // object of the right kind.
        ScriptValue made = Call(g_GlobalObject, kind.name, nullptr, {TestString("why")});
        EXPECT_EQ(made.obj->prototype, kind.prototype);
        // toString is looked up on the error itself, so this also follows the prototype chain to
        // the method.
        EXPECT_EQ(Text(Call(made.obj, "toString", made.obj)), std::string(kind.name) + ": why");
    }
    EXPECT_EQ(Raised([] { JS_ThrowTypeError("thrown"); }), "TypeError: thrown");
}

TEST_F(BooleanAndErrors, ArrayAndStringEntryPoints) {
    // One number is a length: 3 gives three places, while 3.5, -1 and NaN raise a RangeError. One
    // string is an element, so "3" gives length 1, and two numbers are two elements.
    const struct {
        std::vector<ScriptValue> args;
        const char* error;
        double length;
    } arrays[] = {
        {{ScriptValue::Real(3)}, "", 3},
        {{ScriptValue::Int32(2)}, "", 2},
        {{ScriptValue::Real(3.5)}, "RangeError: NoMessage", 0},
        {{ScriptValue::Real(-1)}, "RangeError: NoMessage", 0},
        {{ScriptValue::Real(NAN)}, "RangeError: NoMessage", 0},
        {{ScriptValue::Int64(-5)}, "RangeError: NoMessage", 0},
        {{ScriptValue::Real(4294967295.0)}, "RangeError: NoMessage", 0},
        {{TestString("3")}, "", 1},
        {{ScriptValue::Real(1), ScriptValue::Real(2)}, "", 2},
        {{}, "", 0},
    };
    for (const auto& c : arrays) {
        // Declared anew for each row, so that a refused row can show that no object was left in
        // the result.
        ScriptValue made;
        // The table is const and the constructor takes a pointer to non-const values, hence the
        // copy.
        std::vector<ScriptValue> args = c.args;
        EXPECT_EQ(
            Raised([&] { JS_Array_Construct(made, nullptr, nullptr, static_cast<int>(args.size()), args.data()); }),
            c.error);
        // Done before the early continue, so refused rows release their arguments too.
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        // An empty error text marks a row that must succeed.
        if (*c.error) {
            EXPECT_NE(made.Kind(), VALUE_OBJECT);
            continue;
        }
        ASSERT_EQ(made.Kind(), VALUE_OBJECT);
        EXPECT_EQ(Get(made.obj, "length").real, c.length);
        EXPECT_EQ(made.obj->prototype, g_JSPrototypes.array);
    }
    ScriptValue three = ScriptValue::Real(3), sized;
    JS_Array_Construct(sized, nullptr, nullptr, 1, &three);
    // The length is 3, so index 2 lies inside the array and is still absent.
    EXPECT_EQ(Get(sized.obj, "2").Kind(), VALUE_UNSET) << "a hole: no element is there";
    ScriptValue text = TestString("3"), single;
    JS_Array_Construct(single, nullptr, nullptr, 1, &text);
    // The lone string is kept as text at index 0, not converted to a number.
    EXPECT_EQ(Text(Get(single.obj, "0")), "3");
    ScriptValue_Free(&text);

    // No argument gives empty text, whereas null is converted and gives "null", so the function
    // must go by the argument count and not by the value.
    ScriptValue empty;
    JS_StringCall(empty, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Text(empty), "");
    ScriptValue null = ScriptValue::Null(), named;
    JS_StringCall(named, nullptr, nullptr, 1, &null);
    EXPECT_EQ(Text(named), "null");
    ScriptValue_Free(&empty);
    ScriptValue_Free(&named);
}

}  // namespace
