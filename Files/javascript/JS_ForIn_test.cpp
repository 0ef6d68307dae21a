// for-in through its three internal built-ins, and the property iterator under it.
#include <gtest/gtest.h>

#include "Files/javascript/JS_ConstructEntry.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_PropertyIterator.h"
#include "Files/javascript/JS_StandardTesting.h"
#include "Files/javascript/Function_JSInternal.h"

namespace {

// Loop drives the three built-ins in the order a for-in statement needs: make the iterator, ask
// for names until undefined comes, delete the iterator. The tests compare the collected names
// including their order.
class ForIn : public StandardObjectsTest {
protected:
    // The names a for-in loop over the value visits, in order.
    static std::vector<std::string> Loop(ScriptValue value) {
        std::vector<std::string> names;
        ScriptValue iterator;
        F_JS_ForInIterator(iterator, nullptr, nullptr, 1, &value);
        // The limit turns a walk that never ends into a failed comparison of 100 names instead of
        // a hanging test.
        for (int guard = 0; guard < 100; ++guard) {
            ScriptValue name;
            F_JS_ForInIteratorGetNext(name, nullptr, nullptr, 1, &iterator);
            if (name.Kind() == VALUE_UNDEFINED) break;
            names.push_back(Text(name));
            ScriptValue_Free(&name);
        }
        ScriptValue none;
        F_JS_ForInIteratorDelete(none, nullptr, nullptr, 1, &iterator);
        ScriptValue_Free(&value);
        return names;
    }
    using Names = std::vector<std::string>;
};

TEST_F(ForIn, OwnNamesThenInheritedOnesUnlessShadowed) {
    VLObjectBase* prototype = Plain();
    Define(prototype, "b", ScriptValue::Real(2), PROP_ATTRIBUTES);
    VLObjectBase* object = Plain();
    object->prototype = prototype;
    Define(object, "a", ScriptValue::Real(1), PROP_ATTRIBUTES);
    // The own name comes first because the nested iterator for the prototype starts only after the
    // object's own names are finished.
    EXPECT_EQ(Loop(JS_ObjectValue(object)), (Names{"a", "b"}));

    // An own "b" that is not enumerable and holds another value hides the inherited one.
    Define(object, "b", ScriptValue::Real(3), PROP_WRITABLE);
    // Two separate rules are at work: the own b fails the attribute filter, and the inherited b is
    // dropped because a lookup from the object gives 3 where the prototype gives 2.
    EXPECT_EQ(Loop(JS_ObjectValue(object)), (Names{"a"}));

    // Deleted and non-enumerable names never show; internal names neither.
    ScriptValue made = Call(g_GlobalObject, "Object", nullptr, {ScriptValue::Bool(true)});
    Define(made.obj, "shown", ScriptValue::Real(1), PROP_ATTRIBUTES);
    EXPECT_EQ(Loop(made), (Names{"shown"})) << "[[PrimitiveValue]] is never listed";
    ScriptValue deleted;
    JS_Delete(object, &deleted, "a", false);
    // With a deleted, only the non-enumerable b is left on the object, and it still hides the
    // inherited one, so the list is empty.
    EXPECT_EQ(Loop(JS_ObjectValue(object)), Names{});
}

// Elements come after the named properties, every one of them however the Array was made.
TEST_F(ForIn, ElementsFollowNamedProperties) {
    ScriptValue elements[] = {ScriptValue::Real(5), ScriptValue::Real(6)};
    ScriptValue literal;
    F_JS_NewArray(literal, nullptr, nullptr, 2, elements);
    Define(literal.obj, "tag", ScriptValue::Real(1), PROP_ATTRIBUTES);
    // The tag was defined after the elements existed and still comes first, since the named phase
    // precedes the element phase whatever the order of creation.
    EXPECT_EQ(Loop(literal), (Names{"tag", "0", "1"}));

    ScriptValue constructed;
    JS_Array_Construct(constructed, nullptr, nullptr, 2, elements);
    EXPECT_EQ(Loop(constructed), (Names{"0", "1"})) << "Array(5, 6) lists its elements as a literal does";
}

TEST_F(ForIn, NothingToIterateRunsNothing) {
    for (ScriptValue value : {ScriptValue::Null(), ScriptValue::Undefined(), ScriptValue::Unset()}) {
        // Starts as a number so that the check below proves the built-in wrote undefined and did
        // not just leave the value alone.
        ScriptValue iterator = ScriptValue::Real(1);
        F_JS_ForInIterator(iterator, nullptr, nullptr, 1, &value);
        EXPECT_EQ(iterator.Kind(), VALUE_UNDEFINED);
        ScriptValue none;
        F_JS_ForInIteratorDelete(none, nullptr, nullptr, 1, &iterator);  // an undefined iterator is no error
    }
    // Without this prototype the number 1 cannot become an object, which leads to the TypeError,
    // unlike null and undefined, which quietly give no iterator.
    g_JSWrappers.number = nullptr;  // a primitive that cannot be wrapped
    ScriptValue number = ScriptValue::Real(1), iterator;
    EXPECT_EQ(Raised([&] { F_JS_ForInIterator(iterator, nullptr, nullptr, 1, &number); }),
              "TypeError: Cannot convert argument of for-in loop to an object");

    // Created only now, so that Seen reports on the one call that follows.
    QuietErrors quiet;
    ScriptValue notIterator = ScriptValue::Real(3), name;
    F_JS_ForInIteratorGetNext(name, nullptr, nullptr, 1, &notIterator);
    EXPECT_TRUE(quiet.Seen()) << "a value other than the iterator is a fatal error";
}

TEST_F(ForIn, IteratorSeesNamesAddedDuringTheWalkOnce) {
    VLObjectBase* object = Plain();
    Define(object, "first", ScriptValue::Real(1), PROP_ATTRIBUTES);
    Define(object, "second", ScriptValue::Real(2), PROP_ATTRIBUTES);
    CPropertyIterator iterator;
    // Filter 0 ignores attributes, and Init leaves the prototype walk off, so only the object's
    // own names can appear.
    iterator.Init(object, 0);
    ScriptValue name;
    ASSERT_TRUE(iterator.Next(&name));
    EXPECT_EQ(Text(name), "first");
    // Rewriting keeps the slot id, which already lies below the iterator's position.
    Define(object, "first", ScriptValue::Real(5), PROP_ATTRIBUTES);  // rewritten, not listed again
    // The map grows from two entries to three, so the next step rebuilds its id list from the
    // position on and finds second and third.
    Define(object, "third", ScriptValue::Real(3), PROP_ATTRIBUTES);
    Names rest;
    while (iterator.Next(&name)) rest.push_back(Text(name));
    EXPECT_EQ(rest, (Names{"second", "third"}));
    // Without a prototype walk the phase stays kDone, and each further call answers false from
    // there.
    EXPECT_FALSE(iterator.Next(&name)) << "an ended walk stays ended";
    ScriptValue_Free(&name);
}

}  // namespace
