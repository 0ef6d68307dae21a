// json_encode and json_decode: the fixed printed layout, the "default" wrapping of text that is not
// a JSON object, nesting marks to nested JSON and back, and the refusals of bad or hostile text.
#include "Files/DataStructures/DsJson.h"

#include <json-c/json.h>

#include <string>

#include "Files/DataStructures/DsBuiltinTesting.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"

namespace {

class JsonTest : public DsBuiltinTest {
protected:
    // A map holding one pair.
    double MapOf(ScriptValue key, ScriptValue value) {
        const double map = CallReal("ds_map_create");
        Call("ds_map_add", {N(map), std::move(key), std::move(value)});
        return map;
    }
    std::string Encode(double map) { return CallText("json_encode", {N(map)}); }
    double Decode(ScriptValue text) { return CallReal("json_decode", {std::move(text)}); }
    const CDS_Map& MapAt(double index) { return *DsMap_Find(static_cast<int32_t>(index)); }
    const ScriptValue& Member(double map, const char* name) {
        ScriptValue key = S(name);
        const DsMapEntry* entry = MapAt(map).FindEntry(key);
        ScriptValue_Free(&key);
        static const ScriptValue missing = ScriptValue::Unset();
        return entry ? entry->value : missing;
    }
};

TEST_F(JsonTest, EncodesInTheFixedLayout) {
    struct Case {
        const char* what;
        ScriptValue value;
        const char* json;
    } cases[] = {
        {"a real", N(1), R"({ "a": 1.000000 })"},
        {"a negative fraction", N(-0.125), R"({ "a": -0.125000 })"},
        {"an int64 keeps its low 32 bits", ScriptValue::Int64(4294967297LL), R"({ "a": 1 })"},
        {"an int32", ScriptValue::Int32(-7), R"({ "a": -7 })"},
        {"a bool", ScriptValue::Bool(true), R"({ "a": true })"},
        {"undefined", ScriptValue(), R"({ "a": null })"},
        {"escapes", S("q\" b\\ s/ \b\t\n\r \x0c \x01 \xc3\xa9"),
         R"({ "a": "q\" b\\ s\/ \b\t\n\r \u000c \u0001 )"
         "\xc3\xa9\" }"},
        {"an array, flattened", TestArray({1, 2}), R"({ "a": [ 1.000000, 2.000000 ] })"},
    };
    for (Case& c : cases) {
        const double map = MapOf(S("a"), c.value);
        EXPECT_EQ(Encode(map), c.json) << c.what;
        ScriptValue_Free(&c.value);
    }
    EXPECT_EQ(Encode(CallReal("ds_map_create")), "{ }");
    EXPECT_EQ(Encode(99), "");  // a missing map: the empty string, quietly
    EXPECT_EQ(Printed("ERROR!!!"), 0u);
}

TEST_F(JsonTest, NumericKeysBecomeMemberNamesAndTheLaterDuplicateWins) {
    const double map = CallReal("ds_map_create");
    Call("ds_map_add", {N(map), N(3), N(1)});
    EXPECT_EQ(Encode(map), R"({ "3": 1.000000 })");
    Call("ds_map_clear", {N(map)});
    Call("ds_map_add", {N(map), N(2.5), N(1)});
    EXPECT_EQ(Encode(map), R"({ "2.50": 1.000000 })");

    // The real 1 and the string "1" are two keys with one member name: the later one in iteration
    // order (here insertion order, in a map of one bucket) wins and takes the last place.
    const double ordered = CallReal("ds_map_create", {N(1)});
    Call("ds_map_add", {N(ordered), N(1), S("real")});
    Call("ds_map_add", {N(ordered), S("z"), N(0)});
    Call("ds_map_add", {N(ordered), S("1"), S("text")});
    EXPECT_EQ(Encode(ordered), R"({ "z": 0.000000, "1": "text" })");
}

TEST_F(JsonTest, MarkedValuesNestAndUnmarkedIndicesStayNumbers) {
    const double list = CallReal("ds_list_create");
    Call("ds_list_add", {N(list), N(1), S("x")});
    const double map = CallReal("ds_map_create");
    Call("ds_map_add_list", {N(map), S("k"), N(list)});
    EXPECT_EQ(Encode(map), R"({ "k": [ 1.000000, "x" ] })");

    Call("ds_map_clear", {N(map)});  // destroys the owned list
    const double empty = CallReal("ds_list_create");
    Call("ds_map_add_list", {N(map), S("e"), N(empty)});
    EXPECT_EQ(Encode(map), R"({ "e": [ ] })");
    Call("ds_map_clear", {N(map)});
    Call("ds_map_add", {N(map), S("plain"), N(3)});
    EXPECT_EQ(Encode(map), R"({ "plain": 3.000000 })");

    const double dead = CallReal("ds_list_create");
    Call("ds_map_replace_list", {N(map), S("plain"), N(dead)});
    Call("ds_list_destroy", {N(dead)});
    EXPECT_EQ(Encode(map), R"({ "plain": null })");  // a mark naming nothing
}

// Structures that own each other in a cycle cannot be reached through the built-ins' own checks,
// but marks written by hand can make one; the writer stops at its depth limit instead of recursing.
TEST_F(JsonTest, ACycleOfNestedStructuresEndsAtTheDepthLimit) {
    const double map = CallReal("ds_map_create");
    const double list = CallReal("ds_list_create");
    Call("ds_map_add_list", {N(map), S("k"), N(list)});
    DsList_Find(static_cast<int32_t>(list))->Add(MarkedMap(static_cast<int32_t>(map)));
    const std::string json = Encode(map);
    EXPECT_NE(json.find("null"), std::string::npos);
    EXPECT_EQ(Printed("nested deeper than 64 levels"), 1u);
    DsList_Find(static_cast<int32_t>(list))->Delete(0);  // leave a tree for the shutdown sweep
}

TEST_F(JsonTest, DecodesObjectsArraysAndPlainText) {
    const double object = Decode(S(R"({ "a": true, "n": null, "b": [ null, {"c": 2} ], "s": "t", "i": 7 })"));
    ASSERT_GE(object, 0);
    EXPECT_EQ(MapAt(object).Size(), 4);  // the null member is left out
    EXPECT_EQ(Member(object, "a").real, 1);
    EXPECT_EQ(Member(object, "i").real, 7);
    EXPECT_EQ(TextOf(&Member(object, "s")), "t");
    const ScriptValue& b = Member(object, "b");
    ASSERT_EQ(b.kind, VALUE_REAL | KIND_MARK_LIST);
    CDS_List* list = DsList_Find(static_cast<int32_t>(b.real));
    ASSERT_EQ(list->Size(), 2);
    EXPECT_TRUE(list->Get(0)->IsUndefined());
    EXPECT_EQ(list->Get(1)->kind, VALUE_REAL | KIND_MARK_MAP);
    EXPECT_LT(list->Get(1)->real, object);  // nested structures take their slots first

    const double array = Decode(S("\xEF\xBB\xBF  [1, 2]  "));
    const ScriptValue& wrapped = Member(array, "default");
    ASSERT_EQ(wrapped.kind, VALUE_REAL | KIND_MARK_LIST);
    EXPECT_EQ(DsList_Find(static_cast<int32_t>(wrapped.real))->Size(), 2);

    struct Case {
        ScriptValue argument;
        const char* expected;
    } plain[] = {{S("hello"), "hello"}, {S(""), ""}, {N(5), "5.00"}, {S("{ not closed"), "{ not closed"}};
    for (Case& c : plain) {
        const double map = Decode(c.argument);
        EXPECT_EQ(TextOf(&Member(map, "default")), c.expected);
        EXPECT_EQ(MapAt(map).Size(), 1);
    }
    const double bom = Decode(S("\xEF\xBB\xBF { \"a\": 1 } "));
    EXPECT_EQ(Member(bom, "a").real, 1);
}

// Text that is not JSON is taken as a string by construction, never pasted into JSON, so quotes
// and escapes in it cannot add members.
TEST_F(JsonTest, TextCannotInjectMembers) {
    for (const char* hostile : {R"(x", "admin": "1)", R"(a\", \"admin\": \"1)", R"(x" } { "admin": "1)"}) {
        const double map = Decode(S(hostile));
        ASSERT_GE(map, 0) << hostile;
        EXPECT_EQ(MapAt(map).Size(), 1) << hostile;
        EXPECT_EQ(TextOf(&Member(map, "default")), hostile);
    }
    // An array text is parsed on its own before it is wrapped.
    const double array = Decode(S(R"([1], "admin": [2])"));
    EXPECT_EQ(array, -1);
}

TEST_F(JsonTest, MalformedOrTooDeepJsonIsRefusedWithALine) {
    for (const char* bad :
         {R"({ "a": })", R"({ "a": 1 "b": 2 })", R"({ "a": 1 } { "b": 2 })", "[1 2]", R"({"a": tru})"}) {
        console.text.clear();
        EXPECT_EQ(Decode(S(bad)), -1) << bad;
        EXPECT_EQ(Printed("json_decode: unable to parse JSON"), 1u) << bad;
    }
    const std::string deep = std::string(DS_JSON_MAX_DEPTH + 1, '[') + std::string(DS_JSON_MAX_DEPTH + 1, ']');
    EXPECT_EQ(Decode(S(deep.c_str())), -1);
    EXPECT_EQ(Printed("nested too deeply"), 1u);
    const std::string fits = std::string(DS_JSON_MAX_DEPTH - 1, '[') + std::string(DS_JSON_MAX_DEPTH - 1, ']');
    EXPECT_GE(Decode(S(fits.c_str())), 0);
}

// A text that ends inside an unclosed comment is cut short, and nothing after its terminator is
// read: the bytes there (blanks here, so that a reader that ran on would accept the text) are not
// part of it.
TEST_F(JsonTest, TextEndingInsideACommentIsRefusedWithoutReadingPastIt) {
    for (const char* bad : {"{\"a\":1}/*", "{\"a\":1} /* open", "[1]/"}) {
        std::string buffer = bad;
        buffer += '\0';
        buffer += "        ";
        console.text.clear();
        json_object* tree = Json_Parse(buffer.c_str(), "ds_map_secure_load");
        EXPECT_EQ(tree, nullptr) << bad;
        if (tree) json_object_put(tree);
        EXPECT_EQ(Printed("ds_map_secure_load: unable to parse JSON"), 1u) << bad;
        EXPECT_EQ(DsMap_FromJsonText(buffer.c_str()), -1) << bad;
    }
    json_object* closed = Json_Parse("{\"a\":1} /* closed */ ", "json_decode");
    EXPECT_NE(closed, nullptr);
    json_object_put(closed);
}

TEST_F(JsonTest, EncodeThenDecodeGivesNewStructures) {
    const double list = CallReal("ds_list_create");
    Call("ds_list_add", {N(list), S("x"), N(0.1234567)});
    const double map = CallReal("ds_map_create");
    Call("ds_map_add_list", {N(map), S("k"), N(list)});
    const double copy = Decode(S(Encode(map).c_str()));
    const ScriptValue& k = Member(copy, "k");
    ASSERT_EQ(k.kind, VALUE_REAL | KIND_MARK_LIST);
    EXPECT_NE(k.real, list);
    CDS_List* decoded = DsList_Find(static_cast<int32_t>(k.real));
    EXPECT_EQ(TextOf(decoded->Get(0)), "x");
    EXPECT_EQ(decoded->Get(1)->real, 0.123457);  // six decimals through the text
}

}  // namespace
