// The four ds_map_secure_ built-ins: a map saved to a file or a buffer, bound to this machine.
#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/DsSecureSave.h"
#include "Files/DataStructures/Function_Ds.h"
#include "Files/DataStructures/Function_DsFrame.h"
#include "Files/Code/BuiltinResult.h"

namespace {

// A missing map saves the empty object; the result is 0 whether or not the write succeeded (a
// failed write prints its own console line and keeps the old file).
DS_BUILTIN(F_DsMapSecureSave) {
    const int32_t map = VLGetInt32(args, 0);
    const char* name = VLGetString(args, 1);
    DsSecure_SaveFile(map, name);
    Result_SetReal(result, 0.0);
}

DS_BUILTIN(F_DsMapSecureLoad) { Result_SetReal(result, DsSecure_LoadFile(VLGetString(args, 0))); }

DS_BUILTIN(F_DsMapSecureLoadBuffer) { Result_SetReal(result, DsSecure_LoadBuffer(VLGetInt32(args, 0))); }

DS_BUILTIN(F_DsMapSecureSaveBuffer) {
    const int32_t map = VLGetInt32(args, 0);
    const int32_t buffer = VLGetInt32(args, 1);
    Result_SetReal(result, DsSecure_SaveBuffer(map, buffer));
}

}  // namespace

constexpr BuiltinRow kDsSecureBuiltins[] = {
    {"ds_map_secure_save", F_DsMapSecureSave, 2},
    {"ds_map_secure_load", F_DsMapSecureLoad, 1},
    {"ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer, 1},
    {"ds_map_secure_save_buffer", F_DsMapSecureSaveBuffer, 2},
};
const BuiltinTable DsSecure_Builtins = kDsSecureBuiltins;
