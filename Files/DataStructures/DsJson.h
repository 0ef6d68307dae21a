#pragma once
// Conversion between script values and JSON through json-c: maps become JSON objects, lists JSON
// arrays, and the nesting marks of stored values become nested JSON (and back). The printed text
// has one fixed layout: `{ "a": 1.000000, "b": [ 1.000000, "x" ] }`, reals with "%lf", the empty
// object `{ }`, strings escaped as \" \\ \/ \b \t \n \r and \u00xx for the other bytes below 0x20.
//
// Texts are outside input: parsing is limited to DS_JSON_MAX_DEPTH levels of nesting, and a text
// that does not parse is refused with a console line. The writer stops at the same depth (deeper
// values print as null), so structures that nest each other in a cycle cannot recurse without end.

#include <cstdint>

#include "Files/Code/ScriptValue.h"

struct json_object;
class CDS_Map;
class CDS_List;

constexpr int DS_JSON_MAX_DEPTH = 64;

// ---- writing ----------------------------------------------------------------------------------

// A new JSON tree for a value, or null for "nothing" (it prints as null). The caller releases the
// tree with json_object_put. Callers hold "DsMutex" while structures are walked.
json_object* JsonWriter_ValueToJson(const ScriptValue& value);
json_object* JsonWriter_MapToJson(const CDS_Map& map);
json_object* JsonWriter_ListToJson(const CDS_List& list);
// One JSON array of every item of a script array, row after row.
json_object* JsonWriter_ArrayToJson(const RefArray& array);

// The object model converts its objects (their properties in order, each through
// JsonWriter_ValueToJson); a test may put another converter in its place.
using JsonObjectWriter = json_object* (*)(VLObjectBase* object);
void JsonWriter_SetObjectWriter(JsonObjectWriter writer);
// The object model's converter, the writer's default (Files/DataStructures/DsObjectJson.cpp).
json_object* JS_ObjectToJson(VLObjectBase* object);

// A new empty JSON object that prints in the fixed layout.
json_object* JsonWriter_NewObject();

// The tree printed in the fixed layout, as a new memory-manager text.
char* Json_PrintText(json_object* tree);

// When the index names a live map, replaces *text (freeing the old one) by the map's JSON text and
// returns true; otherwise leaves it and returns false. Takes "DsMutex".
bool DsMap_ToJsonText(int32_t mapIndex, char** text);

// ---- reading ----------------------------------------------------------------------------------

// Parses a whole text (trailing white space allowed). Null after a console line naming the caller
// when the text is not JSON, nests too deeply or has more after its value.
json_object* Json_Parse(const char* text, const char* caller);

// A scalar node's value: no node or JSON null gives undefined, a boolean the real 1 or 0, a
// number a real (an integer through json-c's 32-bit value), a string a string. Objects and arrays
// leave the result unchanged.
void JsonReader_ScalarToValue(json_object* node, ScriptValue* result);

// New structures from parsed JSON. Each is filled before it takes its table slot, so nested
// structures get their indices before the one that holds them. Members that are JSON null are
// left out of maps; in lists they become undefined.
int32_t JsonReader_NewMapFromObject(json_object* object);
int32_t JsonReader_NewListFromArray(json_object* array);
// The map of a large object text, from its opening brace to its closing one, read a run of
// members at a time so that json-c never holds the whole object (each run is parsed, read and
// freed while it is in the cache). The map, its order and the indices of nested structures are
// those of the text parsed whole. -1, leaving nothing made, when the text is not plainly a list of
// members (comments, single quotes), a run does not parse or a name comes back in another run:
// the caller then parses the text whole, which also reports what is wrong with it.
int32_t JsonReader_NewMapFromObjectInRuns(const char* open, const char* close);

// A new map from a JSON text whose top level is an object, or -1 (with a console line).
int32_t DsMap_FromJsonText(const char* text);

// What json_decode does with its text: a JSON object becomes a map; a JSON array becomes a map
// whose member "default" is that list; any other text becomes a map whose "default" is the text
// itself as a string. The text is never pasted into JSON. -1 for an object or array text that does
// not parse.
int32_t Json_DecodeText(const char* text);
// The map json_decode makes for a number: "default" holds it as a string with two decimals.
int32_t Json_DecodeNumber(double number);
