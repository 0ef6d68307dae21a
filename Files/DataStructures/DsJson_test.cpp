// json_encode and json_decode: the fixed printed layout, the "default" wrapping of text that is not
// a JSON object, nesting marks to nested JSON and back, and the refusals of bad or hostile text.
#include "Files/DataStructures/DsJson.h"

#include <json-c/json.h>

#include <map>
#include <string>

#include "Files/DataStructures/DsBuiltinTesting.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Platform/MemoryManager.h"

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

// ---- large objects read a run of members at a time ------------------------------------------------

// What a map holds in its order: keys, values, and nested structures by index and contents, so
// that two maps agree only when their orders, values and nested indices all agree.
std::string Describe(const ScriptValue& value);
std::string DescribeMap(int32_t index) {
    const CDS_Map* map = DsMap_Find(index);
    if (!map) return "no map";
    std::string text = "map " + std::to_string(index) + " {";
    map->ForEach([&](const DsMapEntry& e) { text += TextOf(&e.key) + "=" + Describe(e.value) + "; "; });
    return text + "}";
}
std::string Describe(const ScriptValue& value) {
    if (value.kind & KIND_MARK_MAP) return DescribeMap(static_cast<int32_t>(value.real));
    if (value.kind & KIND_MARK_LIST) {
        CDS_List* list = DsList_Find(static_cast<int32_t>(value.real));
        std::string text = "list " + std::to_string(static_cast<int32_t>(value.real)) + " [";
        for (int32_t i = 0; list && i < list->Size(); ++i) text += Describe(*list->Get(i)) + ", ";
        return text + "]";
    }
    if (value.Kind() == VALUE_STRING) return "\"" + TextOf(&value) + "\"";
    if (value.Kind() == VALUE_REAL) return std::to_string(value.real);
    return "kind " + std::to_string(value.Kind());
}

int32_t LiveStructures() {
    int32_t live = 0;
    for (int32_t i = 0; i < g_DsMaps.count; ++i) live += g_DsMaps.slots[i] != nullptr;
    for (int32_t i = 0; i < g_DsLists.count; ++i) live += g_DsLists.slots[i] != nullptr;
    return live;
}

// An object text of 4,000 members (some 100 KB, enough to be read in runs), members of every kind
// in turn; the members named in `replaced` are written as given instead.
std::string LargeObject(const std::map<int, std::string>& replaced = {}) {
    static const char* const kValues[] = {
        R"(1.5)",
        R"("a, \"quoted\" ] } text")",
        R"({ "x": [1, { "y": "z,}" }], "e": {} })",
        R"([1, 2, [3, "]"], null])",
        R"(true)",
        R"(false)",
        R"(null)",
        R"(-7)",
        R"("\u00e9\\")",
    };
    std::string text = "{";
    for (int i = 0; i < 4000; ++i) {
        text += i ? ",\n " : " ";
        const auto at = replaced.find(i);
        text += at != replaced.end() ? at->second : "\"k" + std::to_string(i) + "\": " + kValues[i % 9];
    }
    return text + " }";
}

// A large object read in runs makes the map the whole parse makes: the same members in the same
// order, the same values and the same indices for nested structures. Where runs cannot stand for
// the whole (a name in two runs, text the split does not follow, a text that does not parse) the
// reader leaves nothing behind and json_decode parses the text whole.
TEST_F(JsonTest, LargeObjectsReadInRunsMatchTheWholeParse) {
    struct Case {
        const char* what;
        std::string text;
        bool inRuns;
    } cases[] = {
        {"mixed members", LargeObject(), true},
        {"a name again far later, the later value wins in the first place",
         LargeObject({{3000, R"("k2": { "again": [1] })"}}), false},
        {"a null member then a value", LargeObject({{10, R"("n": null)"}, {3000, R"("n": 5)"}}), false},
        {"a value then a null member", LargeObject({{10, R"("n": 5)"}, {3000, R"("n": null)"}}), false},
        {"a null member twice", LargeObject({{10, R"("n": null)"}, {3000, R"("n": null)"}}), true},
        {"a name twice in one run", LargeObject({{10, R"("n": 1)"}, {12, R"("n": 2)"}}), true},
        {"a comment", LargeObject({{3000, R"("c": /* , "d": */ 1)"}}), false},
        {"single quotes", LargeObject({{3000, R"('q': 'r, s')"}}), false},
        {"a broken member in a late run", LargeObject({{3000, R"("b": tru)"}}), false},
        {"a blank member", LargeObject({{3000, " "}}), false},
        {"too deep in a late run",
         LargeObject({{3000, "\"d\": " + std::string(DS_JSON_MAX_DEPTH, '[') + std::string(DS_JSON_MAX_DEPTH, ']')}}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.text.clear();
        const int32_t before = LiveStructures();
        const char* open = c.text.c_str();
        const int32_t inRuns = JsonReader_NewMapFromObjectInRuns(open, open + c.text.size() - 1);
        EXPECT_EQ(console.text, "");
        std::string described = DescribeMap(inRuns);
        if (c.inRuns) {
            ASSERT_GE(inRuns, 0);
            DsMap_Destroy(inRuns);
        } else {
            EXPECT_EQ(inRuns, -1);
        }
        EXPECT_EQ(LiveStructures(), before);

        const int32_t decoded = Json_DecodeText(c.text.c_str());
        const std::string printed = console.text;
        std::string decodedDescribed = DescribeMap(decoded);
        DsMap_Destroy(decoded);
        console.text.clear();
        json_object* tree = Json_Parse(c.text.c_str(), "json_decode");
        const int32_t whole = tree ? JsonReader_NewMapFromObject(tree) : -1;
        json_object_put(tree);
        EXPECT_EQ(printed, console.text);
        EXPECT_EQ(decoded, whole);
        EXPECT_EQ(decodedDescribed, DescribeMap(whole));
        if (c.inRuns) EXPECT_EQ(described, DescribeMap(whole));
        DsMap_Destroy(whole);
    }
}

// A map whose keys are all texts is printed member by member without a JSON object for it; it
// prints what the JSON tree of the map prints, whatever its values, at every size (a large map
// gathers its entries before printing them, and some of its entries are gone).
TEST_F(JsonTest, MapsOfTextKeysPrintAsTheirTree) {
    for (const int members : {300, 6000}) {
        SCOPED_TRACE(members);
        const double list = CallReal("ds_list_create");
        Call("ds_list_add", {N(list), N(1), S("x\n")});
        const double inner = CallReal("ds_map_create");
        Call("ds_map_add", {N(inner), N(2), S("numeric key")});
        const double map = CallReal("ds_map_create");
        Call("ds_map_add", {N(map), S(""), N(0.5)});
        Call("ds_map_add", {N(map), S("q\"/\x01"), S("\t")});
        Call("ds_map_add", {N(map), S("undefined"), ScriptValue()});
        Call("ds_map_add", {N(map), S("int64"), ScriptValue::Int64(-3)});
        Call("ds_map_add", {N(map), S("bool"), ScriptValue::Bool(false)});
        Call("ds_map_add", {N(map), S("array"), TestArray({1, 2})});
        Call("ds_map_add_list", {N(map), S("list"), N(list)});
        Call("ds_map_add_map", {N(map), S("map"), N(inner)});
        for (int i = 0; i < members; ++i) {
            const std::string name = "m" + std::to_string(i);
            Call("ds_map_add", {N(map), S(name.c_str()), i % 2 ? S(("text " + name).c_str()) : N(i)});
        }
        for (int i = 0; i < members; i += 7) Call("ds_map_delete", {N(map), S(("m" + std::to_string(i)).c_str())});

        json_object* tree = JsonWriter_MapToJson(MapAt(map));
        char* fromTree = Json_PrintText(tree);
        json_object_put(tree);
        const std::string printed = Encode(map);
        EXPECT_EQ(printed, fromTree);
        EXPECT_NE(printed.find(R"("q\"\/\u0001": "\t")"), std::string::npos);
        EXPECT_NE(printed.find(R"("map": { "2": "numeric key" })"), std::string::npos);
        Mem_Free(fromTree);
    }
}

}  // namespace
