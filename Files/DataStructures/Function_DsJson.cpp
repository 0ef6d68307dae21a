// json_encode and json_decode, the two JSON built-ins of the "File.." group.
#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/DsJson.h"
#include "Files/DataStructures/Function_Ds.h"
#include "Files/DataStructures/Function_DsFrame.h"
#include "Files/Code/BuiltinResult.h"

namespace {

// The map's JSON text; a missing map is not reported and gives the empty string.
DS_BUILTIN(F_JsonEncode) {
    const int32_t index = VLGetInt32(args, 0);
    ScriptValue_SetString(&result, nullptr);
    char* text = nullptr;
    if (DsMap_ToJsonText(index, &text)) ScriptValue_SetString(&result, text);
    Mem_Free(text);
}

// The index of a new map, or -1 for object or array text that is not JSON. A number n decodes to a
// map whose "default" holds n with two decimals.
DS_BUILTIN(F_JsonDecode) {
    if (args[0].Kind() == VALUE_STRING) {
        Result_SetReal(result, Json_DecodeText(ScriptValue_GetCString(&args[0])));
    } else {
        Result_SetReal(result, Json_DecodeNumber(VLGetReal(args, 0)));
    }
}

}  // namespace

constexpr BuiltinRow kJsonBuiltins[] = {
    {"json_encode", F_JsonEncode, 1},
    {"json_decode", F_JsonDecode, 1},
};
const BuiltinTable Json_Builtins = kJsonBuiltins;
