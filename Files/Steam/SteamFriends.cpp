/*
 * Opens the overlay, tracks whether it is showing, passes on screenshot requests and answers
 * persona-name requests. Two heap objects, made by the Init functions and deleted by the Shutdown
 * ones, hold the Steam callbacks; each callback only records a flag, which the query functions
 * read later. Without those objects the queries answer false.
 */
#include "Files/Steam/SteamFriends.h"

#include <string>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Files/Steam/SteamCallbacks.h"
#include "Files/Steam/SteamEvents.h"

namespace {

// Indexed by the script's dialog number, so the order is fixed and the upper bound in
// Steam_ActivateOverlay must match the last index, 5.
constexpr const char* kOverlayDialogs[] = {"Friends",  "Community",         "Players",
                                           "Settings", "OfficialGameGroup", "Achievements"};

class ScreenshotCallbacks {
public:
    void OnScreenshotRequested(ScreenshotRequested_t*) { requested = true; }
    bool requested = false;

private:
    // Registered for as long as the object lives. It is declared after the flag so that the flag
    // is initialised before the callback is registered.
    CCallback<ScreenshotCallbacks, ScreenshotRequested_t> callback_{this, &ScreenshotCallbacks::OnScreenshotRequested};
};

class CSteamFriendsCallbacks {
public:
    void OnGameOverlayActivated(GameOverlayActivated_t* p) {
        active = p->active != 0;
        DebugConsole->Output(active ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
    }
    bool active = false;

private:
    CCallback<CSteamFriendsCallbacks, GameOverlayActivated_t> callback_{
        this, &CSteamFriendsCallbacks::OnGameOverlayActivated};
};

ScreenshotCallbacks* g_screenshots = nullptr;
CSteamFriendsCallbacks* g_friends = nullptr;

}  // namespace

void Steam_Screenshots_Init() {
    // Deleting first keeps a repeated Init from leaving two registered handlers.
    delete g_screenshots;
    g_screenshots = new ScreenshotCallbacks();
    // Hooking makes Steam send a request instead of taking the picture itself, so the handler has
    // to exist before this call.
    if (ISteamScreenshots* screenshots = Steam_Screenshots()) screenshots->HookScreenshots(true);
}

void Steam_Screenshots_Shutdown() {
    delete g_screenshots;
    g_screenshots = nullptr;
}

void Steam_Friends_Init() {
    delete g_friends;
    g_friends = new CSteamFriendsCallbacks();
}

void Steam_Friends_Shutdown() {
    delete g_friends;
    g_friends = nullptr;
}

bool Steam_ActivateOverlay(int32_t dialogIndex) {
    ISteamFriends* friends = Steam_Friends();
    if (!friends || dialogIndex < 0 || dialogIndex > 5) return false;
    friends->ActivateGameOverlay(kOverlayDialogs[dialogIndex]);
    return true;
}

bool Steam_OverlayActive() { return g_friends && g_friends->active; }

// Reading clears the flag: three presses between two calls give one true, then false.
bool Steam_TakeScreenshotRequest() {
    if (!g_screenshots || !g_screenshots->requested) return false;
    g_screenshots->requested = false;
    return true;
}

double Steam_SendScreenshot(const char* file, int32_t width, int32_t height) {
    std::string path;
    // The save area wins when both places hold the file; path stays empty when neither does.
    if (LoadSave_SaveFileExists(file)) {
        LoadSave_ResolveSavePath(path, file);
    } else if (LoadSave_BundleFileExists(file)) {
        LoadSave_ResolveBundlePath(path, file);
    }
    ISteamScreenshots* screenshots = Steam_Screenshots();
    if (path.empty() || !screenshots) {
        DebugConsole->Output("steam_send_screenshot: failed to find file %s\n", file ? file : "");
        return -1;
    }
    return screenshots->AddScreenshotToLibrary(path.c_str(), nullptr, width, height);
}

int32_t Steam_RequestPersonaName(uint64_t steamId) {
    const int32_t id = Steam_TakeRequestId();
    ISteamFriends* friends = Steam_Friends();
    // True means Steam is still fetching the name, so no event is posted here; false means the
    // name is already known. The id is returned in either case, and also without an interface.
    if (!friends || friends->RequestUserInformation(steamId, true)) return id;
    SteamEventMap event("user_persona_name");
    event.Real("id", id);
    event.Text("persona_name", friends->GetFriendPersonaName(steamId));
    event.Int64("steamid", static_cast<int64_t>(steamId));
    event.Post();
    return id;
}

void SteamFriends_Reset() {
    delete g_screenshots;
    g_screenshots = nullptr;
    delete g_friends;
    g_friends = nullptr;
}
