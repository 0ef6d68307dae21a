#include "Files/DataStructures/DsJson.h"

#include <json-c/json.h>
#include <json-c/printbuf.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Code/ValueText.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Platform/MemoryManager.h"

namespace {

// ---- printing in the fixed layout -------------------------------------------------------------
// json-c prints arrays, numbers given their text, booleans and null as the layout wants. Strings
// and member names get our own escaping (json-c would print 0x0C as \f), and objects our own
// printer so that their member names are escaped the same way.

void Append(printbuf* pb, const char* text) { printbuf_memappend(pb, text, static_cast<int>(std::strlen(text))); }

void AppendEscaped(printbuf* pb, const char* text, size_t length) {
    static const char kHex[] = "0123456789abcdef";
    printbuf_strappend(pb, "\"");
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const char* escape = nullptr;
        char unicode[7];
        switch (c) {
            case '"': escape = "\\\""; break;
            case '\\': escape = "\\\\"; break;
            case '/': escape = "\\/"; break;
            case '\b': escape = "\\b"; break;
            case '\t': escape = "\\t"; break;
            case '\n': escape = "\\n"; break;
            case '\r': escape = "\\r"; break;
            default:
                if (c < 0x20) {
                    std::snprintf(unicode, sizeof unicode, "\\u00%c%c", kHex[c >> 4], kHex[c & 15]);
                    escape = unicode;
                }
                break;
        }
        if (!escape) continue;
        if (i > start) printbuf_memappend(pb, text + start, static_cast<int>(i - start));
        Append(pb, escape);
        start = i + 1;
    }
    if (length > start) printbuf_memappend(pb, text + start, static_cast<int>(length - start));
    printbuf_strappend(pb, "\"");
}

int PrintString(json_object* jso, printbuf* pb, int, int) {
    AppendEscaped(pb, json_object_get_string(jso), static_cast<size_t>(json_object_get_string_len(jso)));
    return 0;
}

int PrintObject(json_object* jso, printbuf* pb, int, int flags) {
    printbuf_strappend(pb, "{");
    bool first = true;
    json_object_object_foreach(jso, key, member) {
        Append(pb, first ? " " : ", ");
        first = false;
        AppendEscaped(pb, key, std::strlen(key));
        printbuf_strappend(pb, ": ");
        Append(pb, member ? json_object_to_json_string_ext(member, flags) : "null");
    }
    printbuf_strappend(pb, " }");
    return 0;
}

json_object* NewString(const char* text, size_t length) {
    json_object* node = json_object_new_string_len(text ? text : "", static_cast<int>(length));
    json_object_set_serializer(node, PrintString, nullptr, nullptr);
    return node;
}

json_object* NewObject() {
    json_object* node = json_object_new_object();
    json_object_set_serializer(node, PrintObject, nullptr, nullptr);
    return node;
}

json_object* NewReal(double value) {
    char text[400];  // "%lf" of the largest double needs 317 bytes
    std::snprintf(text, sizeof text, "%lf", value);
    return json_object_new_double_s(value, text);
}

// ---- script values to JSON --------------------------------------------------------------------

JsonObjectWriter s_objectWriter = JS_ObjectToJson;

// Containers entered by the writer on this thread, across maps, lists, arrays and objects (the
// object model's converter comes back through JsonWriter_ValueToJson). Past DS_JSON_MAX_DEPTH a
// container writes as null, which also ends cycles of structures that hold each other.
thread_local int t_depth = 0;
thread_local bool t_tooDeep = false;

class ContainerLevel {
public:
    ContainerLevel() : m_entered(t_depth < DS_JSON_MAX_DEPTH) {
        if (!m_entered) {
            t_tooDeep = true;
            return;
        }
        if (t_depth == 0) t_tooDeep = false;
        ++t_depth;
    }
    ~ContainerLevel() {
        if (!m_entered) return;
        if (--t_depth == 0 && t_tooDeep) {
            OutputConsole->Output("JSON: values nested deeper than %d levels were written as null\n",
                                  DS_JSON_MAX_DEPTH);
        }
    }
    ContainerLevel(const ContainerLevel&) = delete;
    ContainerLevel& operator=(const ContainerLevel&) = delete;
    bool Entered() const { return m_entered; }

private:
    bool m_entered;
};

// Adds a member; a name already present gives up its place and the new value goes to the end.
void AddMember(json_object* object, const char* name, json_object* member) {
    if (json_object_object_get_ex(object, name, nullptr)) json_object_object_del(object, name);
    // The name is not there now: no second lookup.
    json_object_object_add_ex(object, name, member, JSON_C_OBJECT_ADD_KEY_IS_NEW);
}

json_object* MapToJson(const CDS_Map& map) {
    ContainerLevel level;
    if (!level.Entered()) return nullptr;
    json_object* object = NewObject();
    map.ForEach([&](const DsMapEntry& entry) {
        json_object* member = JsonWriter_ValueToJson(entry.value);
        const char* keyText = entry.key.Kind() == VALUE_STRING ? ScriptValue_GetCString(&entry.key) : nullptr;
        if (keyText) {
            AddMember(object, keyText, member);
        } else {
            TextBuffer name;
            ScriptValue_AppendText(name, entry.key);
            AddMember(object, name.Text(), member);
        }
    });
    return object;
}

// The map's text printed member by member, each value through its own JSON node made, printed and
// freed in turn, without a json-c object for the map: json-c would put every member into a table
// that for a large map fits no cache, walked at random to print and again to free. Null, printing
// nothing, when two keys may print as one member name (the tree resolves those) or the writer is
// already too deep for the map.
char* PrintMapText(const CDS_Map& map) {
    if (!map.KeysAreDistinctTexts()) return nullptr;
    ContainerLevel level;
    if (!level.Entered()) return nullptr;
    printbuf* pb = printbuf_new();
    if (!pb) return nullptr;
    printbuf_strappend(pb, "{");
    bool first = true;
    map.ForEachReading([&](const DsMapEntry& entry) {
        Append(pb, first ? " " : ", ");
        first = false;
        AppendEscaped(pb, entry.key.str->text, static_cast<size_t>(entry.key.str->length));
        printbuf_strappend(pb, ": ");
        json_object* member = JsonWriter_ValueToJson(entry.value);
        Append(pb, member ? json_object_to_json_string_ext(member, JSON_C_TO_STRING_SPACED) : "null");
        json_object_put(member);
    });
    printbuf_strappend(pb, " }");
    // The copy covers the whole block, so it is not cleared first (a large map's text is megabytes).
    const size_t length = std::strlen(pb->buf);
    auto* text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (text) std::memcpy(text, pb->buf, length + 1);
    printbuf_free(pb);
    return text;
}

json_object* ListToJson(const CDS_List& list) {
    ContainerLevel level;
    if (!level.Entered()) return nullptr;
    json_object* array = json_object_new_array();
    auto& elements = const_cast<CDS_List&>(list);
    for (int32_t i = 0; i < list.Size(); ++i) json_object_array_add(array, JsonWriter_ValueToJson(*elements.Get(i)));
    return array;
}

json_object* ArrayToJson(const RefArray& source) {
    ContainerLevel level;
    if (!level.Entered()) return nullptr;
    json_object* array = json_object_new_array();
    for (int32_t row = 0; row < source.rowCount; ++row) {
        const ArrayRow& items = source.rows[row];
        for (int32_t i = 0; i < items.length; ++i) json_object_array_add(array, JsonWriter_ValueToJson(items.items[i]));
    }
    return array;
}

json_object* ObjectToJson(VLObjectBase* object) {
    ContainerLevel level;
    if (!level.Entered()) return nullptr;
    return s_objectWriter ? s_objectWriter(object) : NewObject();
}

// ---- JSON to script values --------------------------------------------------------------------

ScriptValue Marked(int32_t index, uint32_t mark) {
    ScriptValue value = ScriptValue::Real(index);
    value.kind |= mark;
    return value;
}

// A scalar's value; objects and arrays become new structures named by marked indices.
ScriptValue ToValue(json_object* node) {
    switch (json_object_get_type(node)) {
        case json_type_object: return Marked(JsonReader_NewMapFromObject(node), KIND_MARK_MAP);
        case json_type_array: return Marked(JsonReader_NewListFromArray(node), KIND_MARK_LIST);
        default: {
            ScriptValue value;
            JsonReader_ScalarToValue(node, &value);
            return value;
        }
    }
}

// A value made for a map that did not take it, with what it nests.
void Discard(ScriptValue& value) {
    if (DsValue_IsMarked(value)) Ds_DestroyNested(value);
    ScriptValue_Free(&value);
}

// Adds one member to the map (see FillMap); false when its name is already there.
bool ReadMember(CDS_Map& map, const char* key, json_object* member, uint32_t hash,
                std::unordered_set<std::string>* nullNames) {
    ScriptValue name;
    ScriptValue_InitString(&name, key);
    if (!member) {  // a null member is left out
        const bool known = nullNames && map.Exists(name);
        ScriptValue_Free(&name);
        if (known) return false;
        if (nullNames) nullNames->insert(key);
        return true;
    }
    if (nullNames && !nullNames->empty() && nullNames->count(key)) {
        ScriptValue_Free(&name);
        return false;
    }
    ScriptValue value = ToValue(member);
    const bool added = map.AddTaking(name, value, hash);
    ScriptValue_Free(&name);
    if (!added) Discard(value);
    return added;
}

uint32_t NameHash(const char* key) { return DsMap_HashText(key, static_cast<int32_t>(std::strlen(key))); }

// Adds the object's members to the map. Members that are JSON null are left out, their names
// collected in nullNames when it is given. False when a member's name is already in the map or in
// nullNames: an object's own names are all different, so that only happens when the map holds
// the members of another object (see JsonReader_NewMapFromObjectInRuns).
bool FillMap(json_object* object, CDS_Map& map, std::unordered_set<std::string>* nullNames) {
    constexpr int kLookAheadFrom = 64;  // members; a smaller object is added as it comes
    if (json_object_object_length(object) < kLookAheadFrom) {
        json_object_object_foreach(object, key, member) {
            if (!ReadMember(map, key, member, NameHash(key), nullNames)) return false;
        }
        return true;
    }
    // Every member's hash first, so that the map's memory for a member (far from the cache in a
    // large map) can be asked for a few members before it is added.
    struct Member {
        const char* key;
        json_object* value;
        uint32_t hash;
    };
    constexpr size_t kAhead = 8;
    std::vector<Member> members;
    members.reserve(static_cast<size_t>(json_object_object_length(object)));
    json_object_object_foreach(object, key, member) members.push_back({key, member, NameHash(key)});
    for (size_t i = 0; i < members.size(); ++i) {
        if (i + kAhead < members.size()) map.PrefetchAdd(members[i + kAhead].hash);
        if (!ReadMember(map, members[i].key, members[i].value, members[i].hash, nullNames)) return false;
    }
    return true;
}

void FillList(json_object* array, CDS_List& list) {
    const size_t count = json_object_array_length(array);
    for (size_t i = 0; i < count; ++i) {
        json_object* element = json_object_array_get_idx(array, i);
        ScriptValue value = element ? ToValue(element) : ScriptValue();
        list.Add(value);
        ScriptValue_Free(&value);
    }
}

const char* SkipSpace(const char* text) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
    return text;
}

// ---- large objects, a run of members at a time --------------------------------------------------
// json-c keeps an object's members in one hash table that it doubles as the object grows and walks
// in member order (a random walk through the table) to read and to free it. For an object of some
// hundred thousand members that table and its doublings fit no cache, and each member costs several
// trips to memory. A large object text is therefore parsed a run of members at a time, each run as
// an object of its own that is read into the map and freed while it is still in the cache. The
// split follows only strings and brackets; text it does not follow (comments, single quotes, a
// blank member), a run json-c refuses or a name met in two runs sends the whole text to the parser
// as before, so the map, its order, the indices of nested structures and the messages are the same.

constexpr size_t kRunsFromBytes = 64 * 1024;  // smaller texts are parsed whole
constexpr int kMembersPerRun = 1024;

// Splits the members between an object's braces into runs of kMembersPerRun: the end of each run
// (a comma between members, or the end). False when the body is not plainly a list of members.
bool SplitIntoRuns(const char* body, const char* end, std::vector<const char*>* runEnds, int32_t* members) {
    int32_t depth = 0;
    int32_t inRun = 0;
    bool blank = true;  // nothing yet in the member
    *members = 0;
    for (const char* p = body; p < end; ++p) {
        switch (*p) {
            case '"':
                for (++p; p < end && *p != '"'; ++p) {
                    if (*p == '\\' && p + 1 < end) ++p;  // the escaped byte cannot end the string
                }
                if (p >= end) return false;
                blank = false;
                break;
            case '{':
            case '[':
                ++depth;
                blank = false;
                break;
            case '}':
            case ']':
                if (--depth < 0) return false;
                break;
            case '/':
            case '\'': return false;
            case ',':
                if (depth > 0) break;
                if (blank) return false;
                blank = true;
                ++*members;
                if (++inRun == kMembersPerRun) {
                    runEnds->push_back(p);
                    inRun = 0;
                }
                break;
            default:
                if (!std::isspace(static_cast<unsigned char>(*p))) blank = false;
                break;
        }
    }
    if (depth != 0 || blank) return false;
    ++*members;
    runEnds->push_back(end);
    return true;
}

// One run parsed as the object "{" run "}"; null when json-c does not take it.
json_object* ParseRun(json_tokener* tokener, const char* run, const char* end) {
    if (end - run > INT32_MAX - 2) return nullptr;
    json_tokener_reset(tokener);
    // Neither piece can end the object: the first two calls make nothing.
    json_tokener_parse_ex(tokener, "{", 1);
    json_tokener_parse_ex(tokener, run, static_cast<int>(end - run));
    if (json_tokener_get_error(tokener) != json_tokener_continue) return nullptr;
    json_object* object = json_tokener_parse_ex(tokener, "}", 1);
    if (json_tokener_get_error(tokener) == json_tokener_success && json_tokener_get_parse_end(tokener) == 1 &&
        json_object_get_type(object) == json_type_object) {
        return object;
    }
    json_object_put(object);
    return nullptr;
}

}  // namespace

int32_t JsonReader_NewMapFromObjectInRuns(const char* open, const char* close) {
    std::vector<const char*> runEnds;
    int32_t members = 0;
    if (!SplitIntoRuns(open + 1, close, &runEnds, &members)) return -1;
    json_tokener* tokener = json_tokener_new_ex(DS_JSON_MAX_DEPTH);
    if (!tokener) return -1;
    DsMutexHold hold;
    auto* map = new CDS_Map();
    map->Reserve(members);
    std::unordered_set<std::string> nullNames;
    bool whole = true;
    const char* run = open + 1;
    for (const char* end : runEnds) {
        json_object* object = ParseRun(tokener, run, end);
        whole = object && FillMap(object, *map, &nullNames);
        json_object_put(object);
        if (!whole) break;
        run = end + 1;
    }
    json_tokener_free(tokener);
    if (!whole) {
        map->Clear();
        delete map;
        return -1;
    }
    return DsMap_Store(map);
}

namespace {

// A text that is large and plainly one object is read in runs; otherwise, or when that declines,
// -1.
int32_t NewMapInRuns(const char* text) {
    const char* first = SkipSpace(text);
    const char* last = first + std::strlen(first);
    while (last > first && std::isspace(static_cast<unsigned char>(last[-1]))) --last;
    if (static_cast<size_t>(last - first) < kRunsFromBytes || *first != '{' || last[-1] != '}') return -1;
    return JsonReader_NewMapFromObjectInRuns(first, last - 1);
}

// A new map holding one member "default".
int32_t DefaultMap(const ScriptValue& value) {
    DsMutexHold hold;
    auto* map = new CDS_Map();
    ScriptValue name;
    ScriptValue_InitString(&name, "default");
    map->Add(name, value);
    ScriptValue_Free(&name);
    return DsMap_Store(map);
}

}  // namespace

// Marks are tested before the kind: a marked real is always nested JSON, never a number.
json_object* JsonWriter_ValueToJson(const ScriptValue& value) {
    if (value.kind & KIND_MARK_MAP) {
        const CDS_Map* map = g_DsMaps.Find(ScriptValue_ToInt32(value));
        return map ? MapToJson(*map) : nullptr;
    }
    if (value.kind & KIND_MARK_LIST) {
        const CDS_List* list = g_DsLists.Find(ScriptValue_ToInt32(value));
        return list ? ListToJson(*list) : nullptr;
    }
    switch (value.Kind()) {
        case VALUE_REAL: return NewReal(value.real);
        case VALUE_STRING: {
            const char* text = ScriptValue_GetCString(&value);
            return NewString(text, text ? static_cast<size_t>(value.str->length) : 0);
        }
        case VALUE_ARRAY: return value.arr ? ArrayToJson(*value.arr) : json_object_new_array();
        case VALUE_PTR: {
            char text[32];
            std::snprintf(text, sizeof text, "%p", value.ptr);
            return NewString(text, std::strlen(text));
        }
        case VALUE_OBJECT: return value.obj ? ObjectToJson(value.obj) : nullptr;
        case VALUE_INT32: return json_object_new_int(value.v32);
        case VALUE_INT64:  // the low 32 bits, as a signed integer
            return json_object_new_int(static_cast<int32_t>(static_cast<uint32_t>(value.v64)));
        case VALUE_BOOL: return json_object_new_boolean(value.real != 0.0);
        default:  // undefined prints as null; vectors, accessors, null and iterators have no JSON
            return nullptr;
    }
}

json_object* JsonWriter_MapToJson(const CDS_Map& map) { return MapToJson(map); }
json_object* JsonWriter_ListToJson(const CDS_List& list) { return ListToJson(list); }
json_object* JsonWriter_ArrayToJson(const RefArray& array) { return ArrayToJson(array); }

void JsonWriter_SetObjectWriter(JsonObjectWriter writer) { s_objectWriter = writer; }

json_object* JsonWriter_NewObject() { return NewObject(); }

void JsonReader_ScalarToValue(json_object* node, ScriptValue* result) {
    switch (node ? json_object_get_type(node) : json_type_null) {
        case json_type_null: ScriptValue_Clear(result); break;
        case json_type_boolean:
            ScriptValue_Clear(result);
            *result = ScriptValue::Real(json_object_get_boolean(node) ? 1.0 : 0.0);
            break;
        case json_type_double:
            ScriptValue_Clear(result);
            *result = ScriptValue::Real(json_object_get_double(node));
            break;
        case json_type_int:
            ScriptValue_Clear(result);
            *result = ScriptValue::Real(json_object_get_int(node));
            break;
        case json_type_string: ScriptValue_SetString(result, json_object_get_string(node)); break;
        default: break;
    }
}

char* Json_PrintText(json_object* tree) {
    if (!tree) return String_Duplicate("null");
    return String_Duplicate(json_object_to_json_string_ext(tree, JSON_C_TO_STRING_SPACED));
}

bool DsMap_ToJsonText(int32_t mapIndex, char** text) {
    DsMutexHold hold;
    const CDS_Map* map = g_DsMaps.Find(mapIndex);
    if (!map) return false;
    char* printed = PrintMapText(*map);
    if (!printed) {
        json_object* tree = JsonWriter_MapToJson(*map);
        printed = Json_PrintText(tree);
        json_object_put(tree);
    }
    Mem_Free(*text);
    *text = printed;
    return true;
}

json_object* Json_Parse(const char* text, const char* caller) {
    json_tokener* tokener = json_tokener_new_ex(DS_JSON_MAX_DEPTH);
    if (!tokener) return nullptr;
    json_object* tree = json_tokener_parse_ex(tokener, text, -1);
    const json_tokener_error error = json_tokener_get_error(tokener);
    // A text that ends inside a comment leaves the parse end past the terminator; nothing beyond
    // the terminator belongs to the text.
    const size_t end = json_tokener_get_parse_end(tokener);
    const size_t length = std::strlen(text);
    json_tokener_free(tokener);
    const char* problem = nullptr;
    if (error == json_tokener_error_depth) {
        problem = "nested too deeply";
    } else if (error == json_tokener_continue) {
        problem = "unexpected end of text";
    } else if (error != json_tokener_success || !tree) {
        problem = json_tokener_error_desc(error);
    } else if (end > length) {
        problem = "unexpected end of text";
    } else if (*SkipSpace(text + end) != '\0') {
        problem = "unexpected text after the value";
    }
    if (!problem) return tree;
    json_object_put(tree);
    OutputConsole->Output("%s: unable to parse JSON (%s)\n", caller, problem);
    return nullptr;
}

int32_t JsonReader_NewMapFromObject(json_object* object) {
    DsMutexHold hold;
    auto* map = new CDS_Map();
    map->Reserve(json_object_object_length(object));
    FillMap(object, *map, nullptr);
    return DsMap_Store(map);
}

int32_t JsonReader_NewListFromArray(json_object* array) {
    auto* list = new CDS_List();
    FillList(array, *list);
    return DsList_Store(list);
}

int32_t DsMap_FromJsonText(const char* text) {
    if (text) {
        const int32_t index = NewMapInRuns(text);
        if (index >= 0) return index;
    }
    json_object* tree = Json_Parse(text ? text : "", "ds_map_secure_load");
    if (!tree) return -1;
    int32_t index = -1;
    if (json_object_get_type(tree) == json_type_object) {
        index = JsonReader_NewMapFromObject(tree);
    } else {
        OutputConsole->Output("ds_map_secure_load: the saved JSON is not an object\n");
    }
    json_object_put(tree);
    return index;
}

int32_t Json_DecodeText(const char* text) {
    if (!text) text = "";
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
    const char* first = SkipSpace(text);
    const char* last = text + std::strlen(text);
    while (last > first && std::isspace(static_cast<unsigned char>(last[-1]))) --last;
    const bool object = *first == '{' && last - first >= 2 && last[-1] == '}';
    const bool array = *first == '[' && last - first >= 2 && last[-1] == ']';
    if (!object && !array) {
        ScriptValue value;
        ScriptValue_InitString(&value, text);
        const int32_t index = DefaultMap(value);
        ScriptValue_Free(&value);
        return index;
    }
    if (object) {
        const int32_t index = NewMapInRuns(first);
        if (index >= 0) return index;
    }
    json_object* tree = Json_Parse(text, "json_decode");
    if (!tree) return -1;
    int32_t index = -1;
    if (object) {
        index = JsonReader_NewMapFromObject(tree);
    } else {
        const ScriptValue list = Marked(JsonReader_NewListFromArray(tree), KIND_MARK_LIST);
        index = DefaultMap(list);
    }
    json_object_put(tree);
    return index;
}

int32_t Json_DecodeNumber(double number) {
    char text[400];  // "%.2f" of the largest double needs 313 bytes
    std::snprintf(text, sizeof text, "%.2f", number);
    ScriptValue value;
    ScriptValue_InitString(&value, text);
    const int32_t index = DefaultMap(value);
    ScriptValue_Free(&value);
    return index;
}
