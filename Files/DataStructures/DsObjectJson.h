#pragma once
// Script values from json-c trees and back: JSON.parse builds objects and Arrays from a parsed
// tree, and the data-structure JSON writer hands every script object it meets to JS_ObjectToJson.
// The object model's JSON object stands here, on the data-structure JSON it writes through; the
// standard objects build it through g_RuntimeHooks.initJsonObject, which Ds_Init fills.

#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsJson.h"

struct json_object;
class VLObjectBase;

// The script value of a node (a null node is JSON null): objects become plain objects, arrays
// Arrays, scalars as the data-structure reader converts them.
void JS_JsonToValue(json_object* node, ScriptValue* result);
void JS_JsonObjectToObject(json_object* node, ScriptValue* result);
void JS_JsonArrayToArray(json_object* node, ScriptValue* result);

// JS_ObjectToJson (declared with the writer, Files/DataStructures/DsJson.h): a new JSON object of
// the object's own enumerable properties, named ones first, then element indexes; getters are not
// called. An object already being written further out (a cycle) is written as null: JSON.stringify
// then raises a TypeError, other writers get one console line.

// The JSON object (parse and stringify) on the global object.
void JS_InitJSON();
