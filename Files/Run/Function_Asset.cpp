/*
 * Gives scripts two lookups of an asset by its name, as bodies in a table of built-ins that is
 * exported for registration.
 */
#include "Files/Run/Function_Asset.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Run/Asset.h"

namespace {

// The lookup fills the result itself, whereas the type below comes back as a number and is stored
// as a real.
void F_AssetGetIndex(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Asset_FindIndex(VLGetString(args, 0), &result);
}

void F_AssetGetType(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Asset_GetType(VLGetString(args, 0)));
}

constexpr BuiltinRow kRows[] = {
    {"asset_get_index", F_AssetGetIndex, 1},
    {"asset_get_type", F_AssetGetType, 1},
};

}  // namespace

const BuiltinTable Asset_Builtins = kRows;
