// Object.prototype, the Object constructor and its functions.
#include <gtest/gtest.h>

#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_StandardTesting.h"
#include "Files/javascript/Function_JSInternal.h"

namespace {

// Fixture for the tests below. Names turns an Array result into std::strings so a whole key list
// can be compared at once, and Literal builds Array receivers.
class ObjectConstructor : public StandardObjectsTest {
protected:
    // The names of an Array of strings, in element order.
    static std::vector<std::string> Names(const ScriptValue& array) {
        // A value that is no object gives an empty list, just as an empty Array does, so a test
        // that must tell them apart reads length itself.
        std::vector<std::string> names;
        if (array.Kind() != VALUE_OBJECT) return names;
        ScriptValue length = Get(array.obj, "length");
        for (int i = 0; i < static_cast<int>(length.real); ++i) {
            ScriptValue name = Get(array.obj, std::to_string(i).c_str());
            names.push_back(Text(name));
            // The text is already copied into the std::string here, so the value read can be
            // released on each pass.
            ScriptValue_Free(&name);
        }
        return names;
    }
    // Takes the vector by value because the builder wants a mutable argument pointer; an empty
    // list becomes an argc of 0 and an empty Array.
    static VLObjectBase* Literal(std::vector<ScriptValue> elements) {
        ScriptValue result;
        F_JS_NewArray(result, nullptr, nullptr, static_cast<int>(elements.size()), elements.data());
        return result.obj;
    }
};

TEST_F(ObjectConstructor, PrototypesChainAndLengths) {
    VLObjectBase* object = Global("Object");
    VLObjectBase* objectPrototype = JS_InternalObject(object, JS_InternalSlot_Prototype);
    ASSERT_NE(objectPrototype, nullptr);
    EXPECT_EQ(objectPrototype, g_JSPrototypes.object);
    // The chain ends at Object.prototype, so a lookup that misses here has nowhere further to go.
    EXPECT_EQ(objectPrototype->prototype, nullptr);
    ScriptValue functionPrototype = JS_ObjectValue(g_JSPrototypes.function);
    EXPECT_EQ(ObjectFunction("getPrototypeOf", {functionPrototype}).obj, objectPrototype);
    EXPECT_EQ(Get(object, "length").real, 1);
    EXPECT_EQ(Get(Object(object, "defineProperty"), "length").real, 3);
    // Pinned at 0 although the method is called with a property name further down.
    EXPECT_EQ(Get(Object(objectPrototype, "hasOwnProperty"), "length").real, 0);
    EXPECT_EQ(Object(objectPrototype, "constructor"), object);
    // Object.prototype has own properties such as constructor, so an empty list means that none of
    // them is enumerable.
    EXPECT_EQ(Names(ObjectFunction("keys", {JS_ObjectValue(objectPrototype)})), std::vector<std::string>{});

    // The text depends on the receiver: the prototype itself gives the doubled brackets, while a
    // plain object gives "[object Object]".
    EXPECT_EQ(Text(Call(objectPrototype, "toString", objectPrototype)), "[object [[Object]]]");
    EXPECT_EQ(Text(Call(objectPrototype, "toString", Literal({}))), "[object Array]");
    EXPECT_EQ(Text(Call(objectPrototype, "toLocaleString", Plain())), "[object Object]");
}

TEST_F(ObjectConstructor, KeysListNamedPropertiesThenElements) {
    // Named properties come before elements even when added later: "x" is defined after 0 and 1
    // exist, yet is listed first. ES2015 puts integer keys first instead.
    VLObjectBase* array = Literal({ScriptValue::Real(10), ScriptValue::Real(20)});
    Define(array, "x", ScriptValue::Real(1), PROP_ATTRIBUTES);
    EXPECT_EQ(Names(ObjectFunction("keys", {JS_ObjectValue(array)})), (std::vector<std::string>{"x", "0", "1"}));

    VLObjectBase* hidden = Plain();
    // Neither property has the enumerable attribute, so getOwnPropertyNames must list both and
    // keys must list none.
    Define(hidden, "p", ScriptValue::Real(1), 0);
    Define(hidden, "q", ScriptValue::Real(2), PROP_WRITABLE);
    EXPECT_EQ(Names(ObjectFunction("getOwnPropertyNames", {JS_ObjectValue(hidden)})),
              (std::vector<std::string>{"p", "q"}));
    // Reads length rather than calling Names, which would also give an empty list if keys returned
    // no object.
    ScriptValue keys = ObjectFunction("keys", {JS_ObjectValue(hidden)});
    EXPECT_EQ(Get(keys.obj, "length").real, 0);
    EXPECT_EQ(Raised([] { ObjectFunction("keys", {ScriptValue::Real(3)}); }), "TypeError: NoMessage");
}

TEST_F(ObjectConstructor, CreateAndDefinePropertiesCheckTheirDescriptors) {
    // The prototype argument must be an object or null: 5 raises, while null makes an object with
    // no prototype at all.
    EXPECT_EQ(Raised([] { ObjectFunction("create", {ScriptValue::Real(5)}); }), "TypeError: NoMessage");
    ScriptValue bare = ObjectFunction("create", {ScriptValue::Null()});
    EXPECT_EQ(bare.obj->prototype, nullptr);

    VLObjectBase* proto = Plain();
    VLObjectBase* properties = Plain();
    VLObjectBase* descriptor = Plain();
    // The descriptor holds only "value". The attributes it leaves out count as false, which is why
    // "writable" reads 0 when the property is described below.
    Define(descriptor, "value", ScriptValue::Real(1), PROP_ATTRIBUTES);
    Define(properties, "a", JS_ObjectValue(descriptor), PROP_ATTRIBUTES);
    ScriptValue made = ObjectFunction("create", {JS_ObjectValue(proto), JS_ObjectValue(properties)});
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_EQ(made.obj->prototype, proto);
    ScriptValue own;
    JS_GetOwnProperty(made.obj, &own, "a");
    EXPECT_EQ(own.real, 1);
    // own still holds 1 from the lookup before, so VALUE_UNSET shows both that the prototype was
    // left alone and that a miss overwrites the result.
    JS_GetOwnProperty(proto, &own, "a");
    EXPECT_EQ(own.Kind(), VALUE_UNSET);

    // A getter must be callable; a bad descriptor among several defines none of them.
    VLObjectBase* target = Plain();
    VLObjectBase* badGetter = Plain();
    Define(badGetter, "get", ScriptValue::Real(5), PROP_ATTRIBUTES);
    EXPECT_EQ(
        Raised([&] {
            ObjectFunction("defineProperty", {JS_ObjectValue(target), TestString("x"), JS_ObjectValue(badGetter)});
        }),
        "TypeError: NoMessage");
    // "good" is added before "bad", so a routine that defined each property as soon as its
    // descriptor converted would leave "good" on the target. All descriptors have to be converted
    // before the first one is applied.
    VLObjectBase* mixed = Plain();
    Define(mixed, "good", JS_ObjectValue(descriptor), PROP_ATTRIBUTES);
    Define(mixed, "bad", JS_ObjectValue(badGetter), PROP_ATTRIBUTES);
    EXPECT_EQ(Raised([&] {
                  ObjectFunction("defineProperties", {JS_ObjectValue(target), JS_ObjectValue(mixed)});
              }),
              "TypeError: NoMessage");
    JS_GetOwnProperty(target, &own, "good");
    EXPECT_EQ(own.Kind(), VALUE_UNSET);

    ScriptValue described = ObjectFunction("getOwnPropertyDescriptor", {JS_ObjectValue(made.obj), TestString("a")});
    ASSERT_EQ(described.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Get(described.obj, "value").real, 1);
    EXPECT_EQ(Get(described.obj, "writable").real, 0);
    // An absent property is described as undefined; it raises no error.
    EXPECT_EQ(ObjectFunction("getOwnPropertyDescriptor", {JS_ObjectValue(made.obj), TestString("zz")}).Kind(),
              VALUE_UNDEFINED);
}

// A getter with a constant result: reading 7 proves that the accessor ran, since no property
// stores that number.
void Seven(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = ScriptValue::Real(7); }

TEST_F(ObjectConstructor, FreezeAndSealCoverDataAccessorsAndElements) {
    VLObjectBase* object = Plain();
    Define(object, "x", ScriptValue::Real(1), PROP_ATTRIBUTES);
    ScriptValue getter = JS_ObjectValue(JS_NewNativeFunction(Seven, 0));
    ScriptValue pair = JS_ObjectValue(JS_NewAccessorPair(&getter, nullptr));
    // PROP_WRITABLE is left out because an accessor has no stored value to write.
    Define(object, "seven", pair, PROP_ENUMERABLE | PROP_CONFIGURABLE);

    // Sealing works on the object passed in and returns that same object. It stops properties
    // being added or reconfigured but leaves x writable, so the object is sealed and not yet
    // frozen.
    ScriptValue sealed = ObjectFunction("seal", {JS_ObjectValue(object)});
    EXPECT_EQ(sealed.obj, object);
    EXPECT_EQ(ObjectFunction("isSealed", {JS_ObjectValue(object)}).real, 1);
    EXPECT_EQ(ObjectFunction("isFrozen", {JS_ObjectValue(object)}).real, 0) << "x is still writable";

    // Freezing also makes x read-only. The accessor must keep its pair: writing the getter's
    // result in its place would turn it into a data property.
    ObjectFunction("freeze", {JS_ObjectValue(object)});
    EXPECT_EQ(ObjectFunction("isFrozen", {JS_ObjectValue(object)}).real, 1);
    EXPECT_EQ(ObjectFunction("isExtensible", {JS_ObjectValue(object)}).real, 0);
    EXPECT_EQ(Get(object, "seven").real, 7) << "the getter survives";
    ScriptValue two = ScriptValue::Real(2);
    // The last argument of JS_Put is the throw flag. With true the refused write raises a
    // TypeError; with false, as for the Array below, it only returns false.
    EXPECT_EQ(Raised([&] { JS_Put(object, &two, "x", true); }), "TypeError: NoMessage");
    EXPECT_EQ(Get(object, "x").real, 1);

    // Elements are checked apart from named properties, because an Array keeps them in a store of
    // their own.
    VLObjectBase* array = Literal({ScriptValue::Real(5)});
    ObjectFunction("freeze", {JS_ObjectValue(array)});
    EXPECT_FALSE(JS_Put(array, &two, "0", false)) << "a frozen Array's elements are read-only";
    EXPECT_EQ(Get(array, "0").real, 5);

    // With no properties of its own, the object meets the rules for frozen as soon as it can't be
    // extended.
    VLObjectBase* open = Plain();
    ObjectFunction("preventExtensions", {JS_ObjectValue(open)});
    EXPECT_EQ(ObjectFunction("isFrozen", {JS_ObjectValue(open)}).real, 1) << "nothing left to change";
}

TEST_F(ObjectConstructor, PrototypeMethodsAnswerForTheReceiver) {
    VLObjectBase* prototype = g_JSPrototypes.object;
    VLObjectBase* parent = Plain();
    VLObjectBase* object = Plain();
    // Links the prototype directly, so "inherited" is reachable from object without being its own.
    object->prototype = parent;
    Define(object, "shown", ScriptValue::Real(1), PROP_ATTRIBUTES);
    Define(object, "hidden", ScriptValue::Real(1), PROP_WRITABLE);
    Define(parent, "inherited", ScriptValue::Real(1), PROP_ATTRIBUTES);
    // An own property that holds undefined: hasOwnProperty counts it, but propertyIsEnumerable
    // answers 0 although it is defined with the full attributes.
    Define(object, "hole", ScriptValue::Undefined(), PROP_ATTRIBUTES);

    // Each row gives a name and the two expected answers. "inherited" is 0 in both columns since
    // both methods look at own properties only.
    const struct {
        const char* name;
        double hasOwn;
        double enumerable;
    } cases[] = {{"shown", 1, 1}, {"hidden", 1, 0}, {"inherited", 0, 0}, {"hole", 1, 0}, {"none", 0, 0}};
    for (const auto& c : cases) {
        ScriptValue has = Call(prototype, "hasOwnProperty", object, {TestString(c.name)});
        EXPECT_EQ(has.Kind(), VALUE_BOOL);
        EXPECT_EQ(has.real, c.hasOwn) << c.name;
        ScriptValue enumerable = Call(prototype, "propertyIsEnumerable", object, {TestString(c.name)});
        EXPECT_EQ(enumerable.Kind(), VALUE_REAL) << "a number, not a bool";
        EXPECT_EQ(enumerable.real, c.enumerable) << c.name;
    }
    EXPECT_EQ(Call(prototype, "isPrototypeOf", parent, {JS_ObjectValue(object)}).real, 1);
    // The walk starts at the argument's prototype, so an object is not its own prototype. An
    // argument that is no object gives 0 and raises nothing.
    EXPECT_EQ(Call(prototype, "isPrototypeOf", object, {JS_ObjectValue(object)}).real, 0);
    EXPECT_EQ(Call(prototype, "isPrototypeOf", parent, {ScriptValue::Real(1)}).real, 0);
    EXPECT_EQ(Call(prototype, "valueOf", object).obj, object);
}

TEST_F(ObjectConstructor, CalledOrConstructed) {
    VLObjectBase* object = Global("Object");
    // No argument, null and undefined must all lead to a new plain object linked to
    // Object.prototype.
    for (std::vector<ScriptValue> args : {std::vector<ScriptValue>{}, {ScriptValue::Null()}, {ScriptValue()}}) {
        ScriptValue made = Call(g_GlobalObject, "Object", nullptr, args);
        ASSERT_EQ(made.Kind(), VALUE_OBJECT);
        EXPECT_STREQ(made.obj->className, "Object");
        EXPECT_EQ(made.obj->prototype, g_JSPrototypes.object);
    }
    VLObjectBase* existing = Plain();
    ScriptValue args[] = {JS_ObjectValue(existing)};
    ScriptValue constructed;
    // Calls the construct routine straight from the function object's field, with the constructor
    // as self. An object argument comes back as the same object, not a copy.
    static_cast<CScriptRef*>(object)->construct(constructed, reinterpret_cast<CInstance*>(object), nullptr, 1, args);
    EXPECT_EQ(constructed.obj, existing);
    // A primitive is wrapped, and the class name shows which kind of wrapper was made.
    ScriptValue wrapped = Call(g_GlobalObject, "Object", nullptr, {ScriptValue::Bool(true)});
    ASSERT_EQ(wrapped.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(wrapped.obj->className, "Boolean");
}

}  // namespace
