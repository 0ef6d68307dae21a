// Cloud files and Workshop publishing for scripts.
#include <algorithm>
#include <cstring>

#include "Files/Steam/Function_Steam.h"
#include "Files/Steam/SteamBuiltin.h"
#include "Files/Steam/SteamRemoteStorage.h"

namespace {

// The index is the zero-based place of the argument in the script's call. It is not checked here
// against argc, so a binding that reads index 3, as F_SteamPublishWorkshopFile does, relies on its
// row in kRows asking for four arguments.
const char* Text(ScriptValue* args, int i) { return VLGetString(args, i); }

// Built-ins that need the remote-storage interface give -1 without it.
#define CLOUD_BUILTIN(name, ...)                              \
    STEAM_BUILTIN(name) {                                     \
        ISteamRemoteStorage* storage = Steam_RemoteStorage(); \
        if (!storage) {                                       \
            Result_SetReal(result, -1);                       \
            return;                                           \
        }                                                     \
        __VA_ARGS__;                                          \
    }

// The size the script gives never reaches past the end of its text.
CLOUD_BUILTIN(F_SteamFileWrite, {
    const char* text = Text(args, 1);
    const int32_t length = static_cast<int32_t>(std::min<size_t>(std::strlen(text), INT32_MAX));
    const int32_t size = std::clamp(VLGetInt32(args, 2), 0, length);
    Result_SetBool(result, Steam_FileWrite(Text(args, 0), text, size));
})
CLOUD_BUILTIN(F_SteamFileWriteFile, Result_SetBool(result, Steam_FileWriteFromFile(Text(args, 0), Text(args, 1))))
CLOUD_BUILTIN(F_SteamFileDelete, Result_SetBool(result, storage->FileDelete(Text(args, 0))))
CLOUD_BUILTIN(F_SteamFileExists, Result_SetBool(result, storage->FileExists(Text(args, 0))))
CLOUD_BUILTIN(F_SteamFilePersisted, Result_SetBool(result, storage->FilePersisted(Text(args, 0))))
CLOUD_BUILTIN(F_SteamFileSize, Result_SetReal(result, storage->GetFileSize(Text(args, 0))))
CLOUD_BUILTIN(F_SteamFileShare, Result_SetBool(result, Steam_FileShare(Text(args, 0))))
// A failed quota query gives 0.
CLOUD_BUILTIN(F_SteamGetQuotaTotal, {
    int32_t total = 0, available = 0;
    if (!storage->GetQuota(&total, &available)) total = 0;
    Result_SetReal(result, total);
})
CLOUD_BUILTIN(F_SteamGetQuotaFree, {
    int32_t total = 0, available = 0;
    if (!storage->GetQuota(&total, &available)) available = 0;
    Result_SetReal(result, available);
})
CLOUD_BUILTIN(F_SteamIsCloudEnabledForAccount, Result_SetBool(result, storage->IsCloudEnabledForAccount()))
CLOUD_BUILTIN(F_SteamIsCloudEnabledForApp, Result_SetBool(result, storage->IsCloudEnabledForApp()))
CLOUD_BUILTIN(F_SteamPublishWorkshopFile,
              Result_SetBool(result,
                             Steam_PublishWorkshopFile(Text(args, 0), Text(args, 1), Text(args, 2), Text(args, 3))))

STEAM_BUILTIN(F_SteamFileRead) {
    // This one is written out because its result is text on both paths, while CLOUD_BUILTIN would
    // answer -1. Steam_RemoteStorage gives null both before Steam is initialised and when the
    // client refused the interface, so one test covers the two cases.
    if (!Steam_RemoteStorage()) {
        Result_SetString(result, "");
        return;
    }
    Result_SetString(result, Steam_FileRead(Text(args, 0)));
}

// Each row ties a script name to its function and its argument count. The count has to cover the
// highest index the function reads: F_SteamFileWrite reads 0, 1 and 2, so its row says 3. A new
// binding needs a row here as well as its function, or scripts have no name for it.
const BuiltinRow kRows[] = {
    {"steam_file_write", F_SteamFileWrite, 3},
    {"steam_file_write_file", F_SteamFileWriteFile, 2},
    {"steam_file_read", F_SteamFileRead, 1},
    {"steam_file_delete", F_SteamFileDelete, 1},
    {"steam_file_exists", F_SteamFileExists, 1},
    {"steam_file_persisted", F_SteamFilePersisted, 1},
    {"steam_file_size", F_SteamFileSize, 1},
    {"steam_file_share", F_SteamFileShare, 1},
    {"steam_get_quota_total", F_SteamGetQuotaTotal, 0},
    {"steam_get_quota_free", F_SteamGetQuotaFree, 0},
    {"steam_is_cloud_enabled_for_account", F_SteamIsCloudEnabledForAccount, 0},
    {"steam_is_cloud_enabled_for_app", F_SteamIsCloudEnabledForApp, 0},
    {"steam_publish_workshop_file", F_SteamPublishWorkshopFile, 4},
};

}  // namespace

// A const object at namespace scope is private to its file unless an earlier declaration says
// otherwise. The extern line in Function_Steam.h is that declaration, so this file must keep
// including it or the table can no longer be linked from elsewhere.
const BuiltinTable SteamCloud_Builtins = kRows;
