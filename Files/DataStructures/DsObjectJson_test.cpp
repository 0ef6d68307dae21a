// JSON.parse and JSON.stringify, and script objects through the data-structure JSON writer.
#include "Files/DataStructures/DsObjectJson.h"

#include <json-c/json.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsJson.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsTesting.h"
#include "Files/javascript/JS_StandardTesting.h"
#include "Platform/MemoryManager.h"

namespace {

// Shared with the test that stringifies an accessor, which sets it to 0 first and expects it to
// stay there.
int g_getterCalls = 0;
void CountingGetter(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ++g_getterCalls;
    result = ScriptValue::Real(1);
}

// Goes through the global JSON object, as a script would, so the tests cover the installation by
// JS_InitJSON as well as the two functions.
class JsonObject : public StandardObjectsTest {
protected:
    // The data structures' start-up installs the JSON object that the standard objects build.
    void BeforeStartUp() override { Ds_Init(); }
    ScriptValue Parse(const char* text) { return Invoke(Global("JSON"), "parse", {Text(text)}); }
    std::string Stringify(std::vector<ScriptValue> args) {
        return TextOf(Invoke(Global("JSON"), "stringify", std::move(args)));
    }
    ScriptValue Plain() {
        ScriptValue object;
        JS_MakePlainObject(&object);
        Keep(object);
        return object;
    }
    // Returns the looked-up value with its flags, so calls can be nested to follow a path and
    // attributes can be checked.
    static ScriptValue Property(const ScriptValue& object, const char* name) {
        ScriptValue value;
        JS_GetProperty(object.obj, &value, name);
        return value;
    }
};

TEST_F(JsonObject, ParseBuildsObjectsArraysAndScalars) {
    ScriptValue list = Parse("[1, 2]");
    ASSERT_EQ(list.Kind(), static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_STREQ(list.obj->className, "Array");
    EXPECT_EQ(Elements(list), "1 2");

    ScriptValue nested = Parse(R"({"a": {"b": true}})");
    ScriptValue a = Property(nested, "a");
    ASSERT_EQ(a.Kind(), static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_STREQ(a.obj->className, "Object");
    ScriptValue b = Property(a, "b");
    // JSON true arrives as the real number 1, not as a boolean kind.
    EXPECT_EQ(b.Kind(), static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(b.real, 1);
    // Parsed members carry the full PROP_ATTRIBUTES set that JS_JsonObjectToObject passes,
    // enumerability included; without it they would vanish when written back.
    EXPECT_EQ(b.flags & PROP_ATTRIBUTES, PROP_ATTRIBUTES);

    ScriptValue mixed = Parse(R"([1, "a", null])");
    // The u stands for the undefined value that JSON null becomes.
    EXPECT_EQ(Elements(mixed), "1 \"a\" u");
    // Parsed elements are enumerable, so a parsed array written back keeps its values (in the
    // object form Arrays are written in), nested ones too.
    EXPECT_EQ(Stringify({mixed}), "{ \"0\": 1.0, \"1\": \"a\", \"2\": null }");
    // Here "b" comes out before "a" although the text had them the other way round: named members
    // follow the order of the object's variable map. Integers come back as 1.0 and 2.0 because
    // they are held as reals.
    EXPECT_EQ(Stringify({Parse(R"({"a":[1,2],"b":"c"})")}), "{ \"b\": \"c\", \"a\": { \"0\": 1.0, \"1\": 2.0 } }");

    // An undefined result could also follow from a failed parse, so the empty Thrown below is what
    // shows that null was accepted.
    EXPECT_EQ(Parse("null").Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(Thrown(), "");
}

// Where json-c's tokener stops reading a text.
size_t ParseEnd(const char* text) {
    // The length leaves out the terminator that JSON.parse passes. For the texts used here this
    // makes no difference, as the tokener stops before their end.
    json_tokener* tokener = json_tokener_new();
    json_object* tree = json_tokener_parse_ex(tokener, text, static_cast<int>(std::strlen(text)));
    const size_t end = json_tokener_get_parse_end(tokener);
    json_object_put(tree);
    json_tokener_free(tokener);
    return end;
}

// The first two texts are read to their end and fail for want of a complete value; the other two
// stop early and name the position. That position is taken from json-c itself, so the test does
// not fix a number of its own.
TEST_F(JsonObject, ParseErrorsAreSyntaxErrors) {
    struct Case {
        const char* text;
        std::string thrown;
    } cases[] = {
        {"", "SyntaxError: JSON.parse - error parsing input data"},
        {"[1", "SyntaxError: JSON.parse - error parsing input data"},
        {"[1] x", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos " +
                      std::to_string(ParseEnd("[1] x")) + " of input"},
        {"{\"a\" 1}", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos " +
                          std::to_string(ParseEnd("{\"a\" 1}")) + " of input"},
    };
    for (const Case& c : cases) {
        Parse(c.text);
        EXPECT_EQ(Thrown(), c.thrown) << c.text;
    }
    // Makes sure this text really stops early; otherwise the expected message would belong to the
    // other branch of Parse.
    EXPECT_LT(ParseEnd("[1] x"), std::strlen("[1] x"));
    // Without an argument the text "undefined" is parsed.
    Invoke(Global("JSON"), "parse");
    // Only the common start is compared, because which of the two messages follows depends on
    // where the tokener gives up in "undefined".
    EXPECT_EQ(Thrown().rfind("SyntaxError: JSON.parse - ", 0), 0u);
}

TEST_F(JsonObject, StringifyKeepsJsonCsOwnTextForm) {
    ScriptValue object = Plain();
    const ScriptValue one = ScriptValue::Real(1);
    ScriptValue word = Text("w/x");
    object.obj->AddValue("a", &one, PROP_ATTRIBUTES);
    // Lacks PROP_ENUMERABLE, so it must be missing from the text.
    object.obj->AddValue("hidden", &one, PROP_WRITABLE);
    // Enumerable, so only its "[[" name keeps it out.
    object.obj->AddValue("[[Inner]]", &one, PROP_ATTRIBUTES);
    ScriptValue_Free(&word);
    struct Case {
        const char* what;
        std::vector<ScriptValue> args;
        const char* text;
    } cases[] = {
        {"a fraction", {ScriptValue::Real(1.5)}, "1.5"},
        {"a text", {Text("a")}, "\"a\""},
        {"no argument", {}, "null"},
        {"a boolean", {ScriptValue::Bool(true)}, "true"},
        {"an object's enumerable properties", {object}, "{ \"a\": 1.0 }"},
        {"an array literal, by index names", {Numbers({5, 6})}, "{ \"0\": 5.0, \"1\": 6.0 }"},
    };
    // The expected 1.5, 1.0 and 5.0 hold only if the serializers were reset; the data-structure
    // form would show six decimals.
    for (Case& c : cases) EXPECT_EQ(Stringify(c.args), c.text) << c.what;
    EXPECT_EQ(Thrown(), "");
}

TEST_F(JsonObject, AnAccessorIsWrittenAsAnEmptyObjectWithoutCallingTheGetter) {
    ScriptValue object = Plain();
    ScriptValue getter = JS_ObjectValue(JS_NewNativeFunction(CountingGetter, 0));
    ScriptValue pair = JS_ObjectValue(JS_NewAccessorPair(&getter, nullptr));
    // Without PROP_ENUMERABLE the property would be skipped altogether and the test would see an
    // object with no p.
    pair.flags = PROP_ENUMERABLE | PROP_CONFIGURABLE;
    JS_DefineOwnProperty(object.obj, "p", &pair, false);
    g_getterCalls = 0;
    // The stored pair is an object with no enumerable members of its own, hence the inner empty
    // braces. A getter that had been called would have put its 1 there.
    EXPECT_EQ(Stringify({object}), "{ \"p\": { } }");
    EXPECT_EQ(g_getterCalls, 0);
}

TEST_F(JsonObject, TreesConvertBothWays) {
    json_object* tree = json_tokener_parse(R"({"n": 2, "list": [true, "s"], "inner": {"x": null}})");
    ScriptValue value;
    JS_JsonToValue(tree, &value);
    // Released before the value is looked at, so the checks below also show that the value does
    // not lean on the tree.
    json_object_put(tree);
    Keep(value);
    EXPECT_EQ(Property(value, "n").real, 2);
    EXPECT_EQ(Elements(Property(value, "list")), "1 \"s\"");
    EXPECT_EQ(Property(Property(value, "inner"), "x").Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));

    ScriptValue array = Numbers({7, 8});
    // Called directly, without Stringify, so the tree can be examined member by member. The
    // pointers that json_object_object_get_ex gives are borrowed; only written is released.
    json_object* written = JS_ObjectToJson(array.obj);
    json_object* member = nullptr;
    EXPECT_TRUE(json_object_object_get_ex(written, "0", &member));
    EXPECT_TRUE(json_object_object_get_ex(written, "1", &member));
    // Two members and no more: nothing besides the elements, such as a length, is written.
    EXPECT_EQ(json_object_object_length(written), 2);
    json_object_put(written);
}

// stringify does not fail: the object met again inside itself is written as null, quietly.
TEST_F(JsonObject, ASelfReferenceIsNullInStringifyAndInTheDataStructureWriter) {
    ScriptValue object = Plain();
    const ScriptValue one = ScriptValue::Real(1);
    object.obj->AddValue("n", &one, PROP_ATTRIBUTES);
    // Closes the cycle: the object is now its own member.
    object.obj->AddValue("self", &object, PROP_ATTRIBUTES);
    {
        OutputCapture quiet;
        const std::string written = Stringify({object});
        EXPECT_NE(written.find("\"self\": null"), std::string::npos) << written;
        EXPECT_NE(written.find("\"n\": 1.0"), std::string::npos) << written;
        EXPECT_EQ(Thrown(), "");
        // Stringify sets s_stringifying during the walk, so the cycle leaves no console line.
        EXPECT_EQ(quiet.text, "");
    }

    // json_encode of a map that holds the object.
    OutputCapture console;
    auto* map = new CDS_Map();
    ScriptValue key = Text("o");
    map->Add(key, object);
    ScriptValue_Free(&key);
    const int32_t index = DsMap_Store(map);
    char* text = nullptr;
    ASSERT_TRUE(DsMap_ToJsonText(index, &text));
    const std::string json = text;
    Mem_Free(text);
    EXPECT_NE(json.find("\"self\": null"), std::string::npos) << json;
    // Six decimals here against 1.0 above: this path does not reset the serializers.
    EXPECT_NE(json.find("\"n\": 1.000000"), std::string::npos) << json;
    // Counts line ends, so a second report for the same object would fail the test.
    EXPECT_EQ(std::count(console.text.begin(), console.text.end(), '\n'), 1) << console.text;
    // A shared object that is not a cycle is written in full both times.
    ScriptValue holder = Plain(), shared = Plain();
    // The object leaves the path once x is written, so meeting it again under y is no cycle.
    shared.obj->AddValue("n", &one, PROP_ATTRIBUTES);
    holder.obj->AddValue("x", &shared, PROP_ATTRIBUTES);
    holder.obj->AddValue("y", &shared, PROP_ATTRIBUTES);
    const std::string both = Stringify({holder});
    EXPECT_NE(both.find("\"x\": { \"n\": 1.0 }"), std::string::npos) << both;
    EXPECT_NE(both.find("\"y\": { \"n\": 1.0 }"), std::string::npos) << both;
    EXPECT_EQ(Thrown(), "");
}

}  // namespace
