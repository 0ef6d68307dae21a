// JSON trees to script values and back, and the JSON object (parse and stringify) on json-c.
#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsJson.h"
#include "Files/DataStructures/DsObjectJson.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"

namespace {

// The objects being written, outermost first: meeting one of them again is a cycle.
std::vector<VLObjectBase*> s_path;
// Raised in JS_ObjectToJson at the point of recurrence and read once the outermost object is
// finished. Stringify clears it before and after its own walk, so a cycle met there cannot cause a
// console line for a later writer.
bool s_cycleMet = false;
// Set while JSON.stringify writes: a cycle is written as null without a console line, as anything
// else stringify cannot represent.
bool s_stringifying = false;

// Compares addresses along the current nesting only. An object that has been finished and popped
// is no longer found, so the same object under two sibling members is written twice and not taken
// for a cycle.
bool OnPath(VLObjectBase* object) {
    for (VLObjectBase* at : s_path) {
        if (at == object) return true;
    }
    return false;
}

// The name of a property's map key.
const char* PropertyName(VLObjectBase* object, int32_t key) {
    // Without the object model the global object's keys are named from the global table; every
    // other object, and the global object under the object model, uses the instance table. The
    // wrong kind would give a name that belongs to another key.
    const int32_t kind =
        object == g_GlobalObject && !Variable_ObjectModel() ? VARIABLE_KIND_GLOBAL : VARIABLE_KIND_INSTANCE;
    return Variable_GetName(nullptr, kind, VARIABLE_SLOT_BASE + key);
}

// An undefined value still counts as listed and comes out as null: parsing [1, "a", null] and
// writing it back keeps "2": null. Only a missing cell, an unset one or one without
// PROP_ENUMERABLE is left out.
bool Listed(const ScriptValue* cell) { return cell && cell->Kind() != VALUE_UNSET && (cell->flags & PROP_ENUMERABLE); }

// The value writer calls JS_ObjectToJson again for a nested object, so this is where the walk
// descends. json-c takes over the new node with the add, and a null node is stored as JSON null,
// which is how a cycle gets its null.
void AddMember(json_object* node, VLObjectBase* object, const char* name) {
    ScriptValue value;
    JS_GetProperty(object, &value, name);
    // The lookup shares the stored value; the writer only reads it.
    json_object_object_add(node, name, JsonWriter_ValueToJson(value));
}

void WriteMembers(json_object* node, VLObjectBase* object) {
    // Has to come before the test of variables, so that deferred variables are in the map when it
    // is read.
    object->MakeDeferredVariables();
    if (object->variables) {
        // Names first, as the map holds them; a property added meanwhile is not looked at.
        std::vector<int32_t> keys;
        // Keys are gathered before any member is written because the lookups below may change the
        // map, which would upset an iteration still running over it.
        for (const auto& entry : *object->variables) {
            if (entry.first >= 0 && Listed(entry.second)) keys.push_back(entry.first);
        }
        for (int32_t key : keys) {
            const char* name = PropertyName(object, key);
            // Names that begin with "[[" mark internal entries and are dropped even when they are
            // enumerable; a key without a name has nothing to be written under.
            if (!name || std::strncmp(name, "[[", 2) == 0) continue;
            AddMember(node, object, name);
        }
    }
    // Elements live in a separate store object held in an internal slot. An object without one is
    // complete after its named properties.
    const ScriptValue* held = JS_LookUpInternalSlot(object, JS_InternalSlot_Elements);
    if (!held || held->Kind() != VALUE_OBJECT || !held->obj) return;
    VLObjectBase* store = held->obj;
    for (int32_t i = 0; i < store->slotCount; ++i) {
        // Skipping a gap does not renumber what follows: with slots 0 and 2 listed and slot 1
        // unset, the members are "0" and "2".
        if (!Listed(JS_ElementAt(store, static_cast<uint32_t>(i)))) continue;
        // The largest index, 2147483647, takes 10 digits and a terminator, so 16 bytes are enough.
        char name[16];
        std::snprintf(name, sizeof name, "%d", i);
        AddMember(node, object, name);
    }
}

// Every node of the tree back to json-c's own text form.
void UseDefaultForm(json_object* node) {
    if (!node) return;
    // A null serializer puts json-c's own back. The data-structure writer prints the number one as
    // 1.000000, while Stringify needs 1.0, so this has to run over the whole tree before the text
    // is made.
    json_object_set_serializer(node, nullptr, nullptr, nullptr);
    if (json_object_is_type(node, json_type_object)) {
        json_object_object_foreach(node, key, member) {
            (void)key;
            // A JSON null member is a null pointer in json-c, which the test at the top of the
            // function ends.
            UseDefaultForm(member);
        }
    } else if (json_object_is_type(node, json_type_array)) {
        const size_t count = json_object_array_length(node);
        for (size_t i = 0; i < count; ++i) UseDefaultForm(json_object_array_get_idx(node, i));
    }
}

// Converts the argument to text, lets the tokener build a tree, then turns that into a value. A
// missing argument is read as the text "undefined", which ends in a SyntaxError.
void Parse(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue undefinedValue;
    const ScriptValue& argument = argc > 0 ? args[0] : undefinedValue;
    ScriptValue text;
    const int status = F_JS_ToString(&text, &argument);
    if (status != CONV_DONE) {
        ScriptValue_Free(&text);
        // Only CONV_FAILED raises an error here; any other status that is not CONV_DONE returns
        // quietly. Both leave result untouched.
        if (status == CONV_FAILED) JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
        return;
    }
    const char* source = ScriptValue_GetCString(&text);
    if (!source) source = "";
    const size_t length = std::strlen(source);
    json_tokener* tokener = json_tokener_new();
    // The terminator is passed too: it ends a top-level number or literal, which the tokener
    // would otherwise wait to see continued.
    json_object* tree = json_tokener_parse_ex(tokener, source, static_cast<int>(length) + 1);
    // Error and end position are kept in the tokener, so both are fetched before it is freed.
    const json_tokener_error error = json_tokener_get_error(tokener);
    const size_t end = json_tokener_get_parse_end(tokener);
    json_tokener_free(tokener);
    ScriptValue_Free(&text);
    // Covers bad syntax inside the text as well as leftovers after a complete value. For "[1] x" a
    // tree exists but reading stopped before the x, short of the 5 characters, so the finished
    // tree is released too. Text cut short, such as "[1", is read to its end and goes on to the
    // next check.
    if (end < length) {
        json_object_put(tree);
        char message[128];
        std::snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %d of input",
                      static_cast<int>(end));
        JS_ThrowSyntaxError(message);
        return;
    }
    // A null tree alone is no failure, since json-c also returns null for a valid JSON null; the
    // error code tells the two apart.
    if (!tree && error != json_tokener_success) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    // Built aside, so result changes only after the whole tree has been converted.
    ScriptValue made;
    JS_JsonToValue(tree, &made);
    json_object_put(tree);
    ScriptValue_Clear(&result);
    result = std::move(made);
}

void Stringify(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue undefinedValue;
    const ScriptValue& value = argc > 0 ? args[0] : undefinedValue;
    json_object* tree = nullptr;
    s_cycleMet = false;
    s_stringifying = true;
    {
        // The hold covers the walk over script values and ends with the block; what follows works
        // on the finished tree alone.
        DsMutexHold hold;
        tree = JsonWriter_ValueToJson(value);
    }
    s_stringifying = false;
    s_cycleMet = false;
    UseDefaultForm(tree);
    // The text belongs to the tree, so the tree is released only after this call. A null tree
    // stands for null, an undefined argument or anything else the writer gives no node for.
    ScriptValue_SetString(&result, tree ? json_object_to_json_string(tree) : "null");
    json_object_put(tree);
}

}  // namespace

// Dispatches one node; the object and array converters call back here for each child, so the depth
// of recursion is the depth of the tree.
void JS_JsonToValue(json_object* node, ScriptValue* result) {
    switch (node ? json_object_get_type(node) : json_type_null) {
        case json_type_object: JS_JsonObjectToObject(node, result); break;
        case json_type_array: JS_JsonArrayToArray(node, result); break;
        default: JsonReader_ScalarToValue(node, result); break;
    }
}

void JS_JsonObjectToObject(json_object* node, ScriptValue* result) {
    ScriptValue_Clear(result);
    VLObjectBase* object = JS_MakePlainObject(result);
    // Keeps the new object on the context stack while its children are made, because converting
    // them creates further objects before this one is held by its parent.
    ContextStackScope keep(object);
    json_object_object_foreach(node, key, child) {
        ScriptValue value;
        JS_JsonToValue(child, &value);
        object->AddValue(key, &value, PROP_ATTRIBUTES);
        ScriptValue_Free(&value);
    }
}

void JS_JsonArrayToArray(json_object* node, ScriptValue* result) {
    const size_t count = json_object_array_length(node);
    ScriptValue_Clear(result);
    JS_NewArrayObject(result, nullptr, nullptr, static_cast<int32_t>(count), nullptr);
    ContextStackScope keep(result->obj);
    VLObjectBase* store = JS_ElementStore(result->obj);
    // If the array has no element store, nothing is filled in and the array stays as it was
    // created.
    for (size_t i = 0; i < count && store; ++i) {
        ScriptValue value;
        JS_JsonToValue(json_object_array_get_idx(node, i), &value);
        // Enumerable, as a script-made Array's elements are: JSON.stringify writes only those,
        // and a parsed array written back must keep its values.
        if (JS_Array_SetElement(store, static_cast<uint32_t>(i), &value)) {
            JS_ElementAt(store, static_cast<uint32_t>(i))->flags = PROP_ATTRIBUTES;
        }
        ScriptValue_Free(&value);
    }
}

// The object goes on the path before its members are written, which is what ends the recursion.
// For an object whose member self is itself, the path holds it when self is reached, so that
// member gets null and the flag is set; after the pop the path is empty and the line is printed.
json_object* JS_ObjectToJson(VLObjectBase* object) {
    if (!object) return nullptr;
    if (OnPath(object)) {
        s_cycleMet = true;
        return nullptr;
    }
    json_object* node = JsonWriter_NewObject();
    s_path.push_back(object);
    WriteMembers(node, object);
    s_path.pop_back();
    // Only the outermost object reports, so several cycles inside it give one line. Clearing the
    // flag lets the next outermost object report its own.
    if (s_path.empty() && s_cycleMet && !s_stringifying) {
        s_cycleMet = false;
        OutputConsole->Output("JSON: an object that holds itself was written as null where it recurs\n");
    }
    return node;
}

void JS_InitJSON() {
    ScriptValue jsonValue;
    VLObjectBase* json = JS_MakePlainObject(&jsonValue);
    // Creating the two functions makes more objects, so the JSON object is kept until the global
    // object holds it.
    ContextStackScope keep(json);
    json->className = "JSON";
    const ScriptValue parse = JS_ObjectValue(JS_NewNativeFunction(Parse, 0));
    JS_DefineValue(json, "parse", &parse, PROP_CONFIGURABLE | PROP_WRITABLE);
    const ScriptValue stringify = JS_ObjectValue(JS_NewNativeFunction(Stringify, 0));
    JS_DefineValue(json, "stringify", &stringify, PROP_CONFIGURABLE | PROP_WRITABLE);
    // Without a global object nothing is installed. The attribute value 0 leaves the JSON property
    // non-enumerable, so Listed passes over it when the global object is written.
    if (g_GlobalObject) g_GlobalObject->AddValue("JSON", &jsonValue, 0);
}
