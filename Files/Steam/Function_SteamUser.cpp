// The overlay, the user, screenshots and languages for scripts.
#include "Files/Steam/Function_Steam.h"
#include "Files/Steam/SteamBuiltin.h"
#include "Files/Steam/SteamFriends.h"

namespace {

// Only web addresses, dialog names and screenshot files are read this way; user ids are taken with
// VLGetInt64, which keeps all their digits.
const char* Text(ScriptValue* args, int i) { return VLGetString(args, i); }

// Each gives `unavailable` unless Steam is initialised and the interface exists.
#define INTERFACE_BUILTIN(name, Interface, variable, unavailable, ...)               \
    STEAM_BUILTIN(name) {                                                            \
        Interface* variable = Steam_IsInitialised() ? Steam_##Interface() : nullptr; \
        if (!variable) {                                                             \
            unavailable;                                                             \
            return;                                                                  \
        }                                                                            \
        __VA_ARGS__;                                                                 \
    }

// This tests only that Steam has started, so a body that uses an interface must test the pointer
// itself. That allows three outcomes: F_SteamIsOverlayEnabled gives -1 before the start, false
// when the utilities interface was refused, and otherwise Steam's answer. In the same way
// F_SteamGetPersonaName gives an empty text, "Unknown" or the name.
#define NOT_INITIALISED(name, unavailable, ...) \
    STEAM_BUILTIN(name) {                       \
        if (!Steam_IsInitialised()) {           \
            unavailable;                        \
            return;                             \
        }                                       \
        __VA_ARGS__;                            \
    }

// INTERFACE_BUILTIN uses its Interface argument twice: as the pointer's type and, pasted after
// Steam_, as the name of the getter. ISteamFriends thus becomes Steam_ISteamFriends, and these
// forwarders link that name to the real accessor. Using the macro with another interface needs
// another forwarder.
ISteamFriends* Steam_ISteamFriends() { return Steam_Friends(); }
// The id bindings rest on this one. The full Steam id goes out as an Int64 because it is too large
// for a real to hold exactly. The account id is its low 32 bits, which a real does hold:
// 0x0110000100000005 gives account 5.
ISteamUser* Steam_ISteamUser() { return Steam_User(); }
// F_SteamGetAppId comes through here and gives -1 without the interface, whereas Steam_AppId gives
// 0 in that case.
ISteamUtils* Steam_ISteamUtils() { return Steam_Utils(); }
// Both language bindings depend on this interface and give an empty text without it, so the script
// gets a string either way.
ISteamApps* Steam_ISteamApps() { return Steam_Apps(); }

// There is no guard because this question has an answer without Steam: false, not -1. It stays
// false after a failed start and becomes false again once Steam_Shutdown has run.
STEAM_BUILTIN(F_SteamInitialised) { Result_SetBool(result, Steam_IsInitialised()); }
// The unavailable results differ within the overlay group: this one gives -1, while the browser,
// store and user forms give 0. For those three, 1 means only that the request was handed to Steam,
// because the client's functions return nothing that tells whether the overlay opened.
NOT_INITIALISED(F_SteamActivateOverlay, Result_SetReal(result, -1),
                Result_SetBool(result, Steam_ActivateOverlay(VLGetInt32(args, 0))))
INTERFACE_BUILTIN(F_SteamActivateOverlayBrowser, ISteamFriends, friends, Result_SetReal(result, 0), {
    friends->ActivateGameOverlayToWebPage(Text(args, 0));
    Result_SetReal(result, 1);
})
INTERFACE_BUILTIN(F_SteamActivateOverlayStore, ISteamFriends, friends, Result_SetReal(result, 0), {
    friends->ActivateGameOverlayToStore(VLGetUint32(args, 0), 0);
    Result_SetReal(result, 1);
})
INTERFACE_BUILTIN(F_SteamActivateOverlayUser, ISteamFriends, friends, Result_SetReal(result, 0), {
    friends->ActivateGameOverlayToUser(Text(args, 0), static_cast<uint64_t>(VLGetInt64(args, 1)));
    Result_SetReal(result, 1);
})
NOT_INITIALISED(F_SteamIsOverlayEnabled, Result_SetReal(result, -1), {
    ISteamUtils* utils = Steam_Utils();
    Result_SetBool(result, utils && utils->IsOverlayEnabled());
})
NOT_INITIALISED(F_SteamIsOverlayActivated, Result_SetReal(result, -1), Result_SetBool(result, Steam_OverlayActive()))
NOT_INITIALISED(F_SteamGetPersonaName, Result_SetString(result, ""), {
    ISteamFriends* friends = Steam_Friends();
    Result_SetString(result, friends ? friends->GetPersonaName() : "Unknown");
})
INTERFACE_BUILTIN(F_SteamGetUserPersonaName, ISteamFriends, friends, Result_SetReal(result, 0),
                  Result_SetReal(result, Steam_RequestPersonaName(static_cast<uint64_t>(VLGetInt64(args, 0)))))
INTERFACE_BUILTIN(F_SteamGetUserSteamId, ISteamUser, user, SteamResult_Int64(result, -1),
                  SteamResult_Int64(result, static_cast<int64_t>(user->GetSteamID())))
INTERFACE_BUILTIN(F_SteamGetUserAccountId, ISteamUser, user, Result_SetReal(result, -1),
                  Result_SetReal(result, static_cast<uint32_t>(user->GetSteamID() & 0xFFFFFFFFu)))
INTERFACE_BUILTIN(F_SteamIsUserLoggedOn, ISteamUser, user, Result_SetReal(result, -1),
                  Result_SetBool(result, user->BLoggedOn()))
INTERFACE_BUILTIN(F_SteamGetAppId, ISteamUtils, utils, Result_SetReal(result, -1),
                  Result_SetReal(result, utils->GetAppID()))
INTERFACE_BUILTIN(F_SteamCurrentGameLanguage, ISteamApps, apps, Result_SetString(result, ""),
                  Result_SetString(result, apps->GetCurrentGameLanguage()))
INTERFACE_BUILTIN(F_SteamAvailableLanguages, ISteamApps, apps, Result_SetString(result, ""),
                  Result_SetString(result, apps->GetAvailableGameLanguages()))
NOT_INITIALISED(F_SteamIsScreenshotRequested, Result_SetReal(result, -1),
                Result_SetBool(result, Steam_TakeScreenshotRequest()))
NOT_INITIALISED(F_SteamSendScreenshot, Result_SetReal(result, -1),
                Result_SetReal(result, Steam_SendScreenshot(Text(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2))))

const BuiltinRow kRows[] = {
    {"steam_initialised", F_SteamInitialised, 0},
    {"steam_activate_overlay", F_SteamActivateOverlay, 1},
    {"steam_activate_overlay_browser", F_SteamActivateOverlayBrowser, 1},
    {"steam_activate_overlay_store", F_SteamActivateOverlayStore, 1},
    {"steam_activate_overlay_user", F_SteamActivateOverlayUser, 2},
    {"steam_is_overlay_enabled", F_SteamIsOverlayEnabled, 0},
    {"steam_is_overlay_activated", F_SteamIsOverlayActivated, 0},
    {"steam_get_persona_name", F_SteamGetPersonaName, 0},
    {"steam_get_user_persona_name", F_SteamGetUserPersonaName, 1},
    {"steam_get_user_steam_id", F_SteamGetUserSteamId, 0},
    {"steam_get_user_account_id", F_SteamGetUserAccountId, 0},
    {"steam_is_user_logged_on", F_SteamIsUserLoggedOn, 0},
    {"steam_get_app_id", F_SteamGetAppId, 0},
    {"steam_current_game_language", F_SteamCurrentGameLanguage, 1},
    {"steam_available_languages", F_SteamAvailableLanguages, 1},
    {"steam_is_screenshot_requested", F_SteamIsScreenshotRequested, 0},
    {"steam_send_screenshot", F_SteamSendScreenshot, 3},
};

}  // namespace

// Function_Steam.h declares this extern, which keeps the const object visible to the code that
// registers it.
const BuiltinTable SteamUser_Builtins = kRows;
