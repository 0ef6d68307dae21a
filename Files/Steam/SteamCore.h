#pragma once
// The runner's Steam state: start-up (Steam_Init), the per-frame tick, shutdown, the binding of the
// client library's entry points and the table of interfaces it hands out. Only a game whose data
// file names a Steam application id starts Steam; when the library cannot be loaded or the client
// does not answer, the game runs on and every steam_ built-in gives its "not available" result.
//
// Every service reaches an interface through the accessors below, which give null while Steam is
// not initialised or the client did not provide that interface, so no service calls through null.

#include <cstdint>
#include <string>

#include "host/steam/SteamApi.h"
#include "Files/Steam/Steam_Module.h"

// The interfaces the client handed out, in the order they are asked for; null when refused.
struct SteamInterfaces {
    ISteamUser* user = nullptr;
    ISteamFriends* friends = nullptr;
    ISteamUtils* utils = nullptr;
    ISteamMatchmaking* matchmaking = nullptr;
    ISteamUserStats* userStats = nullptr;
    ISteamApps* apps = nullptr;
    ISteamMatchmakingServers* matchmakingServers = nullptr;
    ISteamNetworking* networking = nullptr;
    ISteamRemoteStorage* remoteStorage = nullptr;
    ISteamScreenshots* screenshots = nullptr;
    ISteamHTTP* http = nullptr;
    ISteamUnifiedMessages* unifiedMessages = nullptr;
    ISteamController* controller = nullptr;
    ISteamUGC* ugc = nullptr;
    ISteamAppList* appList = nullptr;
    ISteamMusic* music = nullptr;
    ISteamMusicRemote* musicRemote = nullptr;
    ISteamHTMLSurface* htmlSurface = nullptr;
    ISteamInventory* inventory = nullptr;
    ISteamVideo* video = nullptr;

    // Asks the client for every interface; false at the first one refused.
    bool Init();
};

// Start-up: writes "steam_appid.txt" beside the program for a positive id, loads the library and
// starts the client. A second call prints "Steam already initialised".
void Steam_Init();
bool Steam_IsInitialised();
// The frame's Steam step: callbacks and call results, then the statistics store.
void Steam_Tick();
// Stops every service and the client, frees the library and waits one second.
void Steam_Shutdown();
// The warning hook the client prints through.
void Steam_WarningHook(int severity, const char* text);

// The interfaces, each null unless Steam is initialised and the client gave it.
ISteamUser* Steam_User();
ISteamFriends* Steam_Friends();
ISteamUtils* Steam_Utils();
ISteamUserStats* Steam_UserStats();
ISteamApps* Steam_Apps();
ISteamRemoteStorage* Steam_RemoteStorage();
ISteamScreenshots* Steam_Screenshots();
ISteamUGC* Steam_UGC();
// The game's application id as the client reports it (0 without a utils interface).
AppId_t Steam_AppId();
// True when initialised, the user interface exists and the user is logged on.
bool Steam_LoggedOn();

// The four registration entries, for the callback templates (nothing happens while unbound).
void Steam_RegisterCallback(CCallbackBase* callback, int32_t callbackId);
void Steam_UnregisterCallback(CCallbackBase* callback);
void Steam_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void Steam_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);

// The folder "steam_appid.txt" is written to: the program's own unless a test names another.
void Steam_SetProgramFolder(const std::string& folder);
// The wait at the end of shutdown, in microseconds (one second; tests shorten it).
void Steam_SetShutdownWait(int64_t microseconds);

void Steam_Reset();
