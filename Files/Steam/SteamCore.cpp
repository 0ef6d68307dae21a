/*
 * Loads the Steam client library at run time, starts and stops the client, and hands its
 * interfaces to the rest of the runner. Steam_Init reads the app id from the game header, loads
 * the library, looks up the entry points, fills the interface table and then starts the services.
 * From then on Steam_Tick delivers callbacks, and the accessors give pointers until Steam_Shutdown
 * undoes the steps. All of it shares g_steam, whose `initialised` flag decides whether accessors
 * return anything and whose `failed` flag stops further attempts. One-call handlers are tracked
 * here too, so that the ones left over can be freed while the library is still loaded.
 */
#include "Files/Steam/SteamCore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Files/File/LoadedGame.h"
#include "Files/File/GameFileHeader.h"
#include "Files/File/Folders.h"
#include "Files/Steam/SteamCallbacks.h"
#include "Files/Steam/SteamFriends.h"
#include "Files/Steam/SteamRemoteStorage.h"
#include "Files/Steam/SteamUGC.h"
#include "Files/Steam/SteamUserStats.h"
#include "Platform/Timing.h"
#include "host/steam/SteamLibrary.h"
#include "Files/Steam/Steam_Module.h"

namespace {

// In microseconds, so one second; Steam_SetShutdownWait replaces it until Steam_Reset brings it
// back.
constexpr int64_t kShutdownWait = 1000000;
// The size includes the terminating zero. "/steam_appid.txt" takes 16 characters, so a folder of
// up to 1007 fits whole; snprintf cuts anything longer.
constexpr size_t kAppIdPathMax = 1024;

// The entry points, looked up in this order.
struct SteamEntries {
    SteamAPI_Init_f init = nullptr;
    SteamAPI_InitSafe_f initSafe = nullptr;
    SteamClient_f client = nullptr;
    SteamAPI_RunCallbacks_f runCallbacks = nullptr;
    SteamAPI_Shutdown_f shutdown = nullptr;
    SteamAPI_GetHSteamUser_f getUser = nullptr;
    SteamAPI_GetHSteamPipe_f getPipe = nullptr;
    SteamAPI_RegisterCallback_f registerCallback = nullptr;
    SteamAPI_UnregisterCallback_f unregisterCallback = nullptr;
    SteamAPI_RegisterCallResult_f registerCallResult = nullptr;
    SteamAPI_UnregisterCallResult_f unregisterCallResult = nullptr;
};

struct SteamState {
    // Set by WriteAppIdFile once the game header carries a non-zero app id. While it is false,
    // Steam_Init does not touch the library.
    bool enabled = false;
    bool initialised = false;
    // Stays set after a failed start, so later calls to Steam_Init return early; only Steam_Reset
    // clears it.
    bool failed = false;
    // Points at string literals, so it is never freed.
    const char* error = nullptr;
    bool libraryLoaded = false;
    SteamEntries entries;
    bool missingEntry = false;
    SteamInterfaces* interfaces = nullptr;  // made by the start-up, kept for the process
    std::string programFolder;              // empty: the program's own
    int64_t shutdownWait = kShutdownWait;
};

SteamState g_steam;

// T is deduced from the field passed in, so the cast always matches the declared type of that
// field. Nothing checks that type against the real function, so each field's declaration must
// agree with the name given beside it.
template <typename T>
void Find(T& entry, const char* name) {
    int error = 0;
    entry = reinterpret_cast<T>(HostSteam_FindFunction(name, &error));
    if (!entry) {
        DebugConsole->Output("ERROR: Failed to find function %s error %d\n", name, error);
        // The flag is only raised here, never lowered, so the search carries on and logs every
        // missing name instead of stopping at the first.
        g_steam.missingEntry = true;
    }
}

bool SteamLib_FindFunctions() {
    SteamEntries& e = g_steam.entries;
    // Cleared first so that a miss from an earlier load does not fail this one.
    g_steam.missingEntry = false;
    Find(e.init, "SteamAPI_Init");
    Find(e.initSafe, "SteamAPI_InitSafe");
    Find(e.client, "SteamClient");
    Find(e.runCallbacks, "SteamAPI_RunCallbacks");
    Find(e.shutdown, "SteamAPI_Shutdown");
    Find(e.getUser, "SteamAPI_GetHSteamUser");
    Find(e.getPipe, "SteamAPI_GetHSteamPipe");
    Find(e.registerCallback, "SteamAPI_RegisterCallback");
    Find(e.unregisterCallback, "SteamAPI_UnregisterCallback");
    Find(e.registerCallResult, "SteamAPI_RegisterCallResult");
    Find(e.unregisterCallResult, "SteamAPI_UnregisterCallResult");
    return !g_steam.missingEntry;
}

// The library file's name in these lines is the one the messages have always named.
bool LoadSteamLib() {
    int error = 0;
    if (!HostSteam_LoadLibrary(&error)) {
        DebugConsole->Output("ERROR: Failed to load steam_api.dll error %d\n", error);
        g_steam.error = "Error loading steam_api.dll";
        return false;
    }
    // Set before the lookup, so that when an entry point is missing FreeSteamLib still knows there
    // is a library to release.
    g_steam.libraryLoaded = true;
    const bool found = SteamLib_FindFunctions();
    if (!found) g_steam.error = "Failed to find steam api functions";
    return found;
}

// Clearing the entries matters as much as releasing the library: the register and unregister
// functions below test those pointers, so a callback object destroyed later does nothing instead
// of calling into unloaded code. A second call finds libraryLoaded false and releases nothing.
void FreeSteamLib() {
    if (g_steam.libraryLoaded) HostSteam_FreeLibrary();
    g_steam.libraryLoaded = false;
    g_steam.entries = SteamEntries{};
}

bool SteamInit() {
    DebugConsole->Output("Steam - SteamAPI_InitSafe\n");
    if (!g_steam.entries.initSafe()) {
        DebugConsole->Output("SteamAPI_InitSafe() failed\n");
        g_steam.error = "Steam must be running to play this game (SteamAPI_InitSafe() failed)";
        return false;
    }
    // The table outlives a shutdown and is reused by a later start. It is blanked before being
    // filled, so no pointer from an earlier session remains where the client now refuses an
    // interface.
    if (!g_steam.interfaces) g_steam.interfaces = new SteamInterfaces();
    *g_steam.interfaces = SteamInterfaces{};
    // A part-way answer leaves the refused interfaces null; the services test for them.
    g_steam.interfaces->Init();
    DebugConsole->Output("Steam - SteamClient()->SetWarningMessageHook()\n");
    if (ISteamClient* client = g_steam.entries.client()) client->SetWarningMessageHook(Steam_WarningHook);
    // The services' start-up calls reach the client through the accessors, which need this set.
    g_steam.initialised = true;
    DebugConsole->Output("Steam - Steam_UserStats_Init()\n");
    Steam_UserStats_Init();
    DebugConsole->Output("Steam - Steam_RemoteStorage_Init()\n");
    Steam_RemoteStorage_Init();
    DebugConsole->Output("Steam - Steam_Screenshots_Init()\n");
    Steam_Screenshots_Init();
    DebugConsole->Output("Steam - Steam_Friends_Init()\n");
    Steam_Friends_Init();
    DebugConsole->Output("Steam - Steam_UGC_Init()\n");
    Steam_UGC_Init();
    DebugConsole->Output("g_bSteamInitialised being set to true");
    return true;
}

// Cuts the executable's path at its last slash: "/opt/game/runner" gives "/opt/game", and a bare
// "runner" gives ".". A folder set through Steam_SetProgramFolder takes precedence.
std::string ProgramFolder() {
    if (!g_steam.programFolder.empty()) return g_steam.programFolder;
    const std::string& program = Platform_GetExecutablePath();
    const size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

// The Steam library reads steam_appid.txt as it starts, so this has to run before SteamInit. A
// negative id enables Steam without writing the file.
void WriteAppIdFile(int32_t appId) {
    char path[kAppIdPathMax];
    std::snprintf(path, sizeof path, "%s/steam_appid.txt", ProgramFolder().c_str());
    DebugConsole->Output("steamfile:%s\n", path);
    // Set before the file is opened, so a folder that cannot be written to does not keep Steam
    // from being started.
    g_steam.enabled = true;
    if (appId < 0) {
        // Negating INT32_MIN would overflow, so it is shown as 2147483647; any other negative id
        // loses its sign, -480 being shown as 480.
        DebugConsole->Output("Steam being initialised with appId %d\n", appId == INT32_MIN ? INT32_MAX : -appId);
        return;
    }
    FILE* file = LoadSave_fopen(path, "wb");
    if (!file) {
        DebugConsole->Output("Failed to open %s\n", path);
        return;
    }
    std::fprintf(file, "%d", appId);
    std::fclose(file);
}

}  // namespace

// Asks for the interfaces one by one and stops at the first refusal, leaving that one and all
// later ones null. If the user statistics are refused, for example, user, friends and utils still
// work, but remote storage, screenshots and UGC are missing too, so the order decides what
// survives. Each version string selects the function layout the client returns and must change
// together with the matching interface declaration.
bool SteamInterfaces::Init() {
    ISteamClient* client = g_steam.entries.client ? g_steam.entries.client() : nullptr;
    if (!client) return false;
    const HSteamUser u = g_steam.entries.getUser();
    const HSteamPipe p = g_steam.entries.getPipe();
    if (!(user = client->GetISteamUser(u, p, "SteamUser018"))) return false;
    if (!(friends = client->GetISteamFriends(u, p, "SteamFriends015"))) return false;
    if (!(utils = client->GetISteamUtils(p, "SteamUtils007"))) return false;
    if (!(matchmaking = client->GetISteamMatchmaking(u, p, "SteamMatchMaking009"))) return false;
    if (!(matchmakingServers = client->GetISteamMatchmakingServers(u, p, "SteamMatchMakingServers002"))) return false;
    if (!(userStats = client->GetISteamUserStats(u, p, "STEAMUSERSTATS_INTERFACE_VERSION011"))) return false;
    if (!(apps = client->GetISteamApps(u, p, "STEAMAPPS_INTERFACE_VERSION007"))) return false;
    if (!(networking = client->GetISteamNetworking(u, p, "SteamNetworking005"))) return false;
    if (!(remoteStorage = client->GetISteamRemoteStorage(u, p, "STEAMREMOTESTORAGE_INTERFACE_VERSION013")))
        return false;
    if (!(screenshots = client->GetISteamScreenshots(u, p, "STEAMSCREENSHOTS_INTERFACE_VERSION002"))) return false;
    if (!(http = client->GetISteamHTTP(u, p, "STEAMHTTP_INTERFACE_VERSION002"))) return false;
    if (!(unifiedMessages = client->GetISteamUnifiedMessages(u, p, "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001")))
        return false;
    if (!(controller = client->GetISteamController(u, p, "SteamController003"))) return false;
    if (!(ugc = client->GetISteamUGC(u, p, "STEAMUGC_INTERFACE_VERSION007"))) return false;
    if (!(appList = client->GetISteamAppList(u, p, "STEAMAPPLIST_INTERFACE_VERSION001"))) return false;
    if (!(music = client->GetISteamMusic(u, p, "STEAMMUSIC_INTERFACE_VERSION001"))) return false;
    if (!(musicRemote = client->GetISteamMusicRemote(u, p, "STEAMMUSICREMOTE_INTERFACE_VERSION001"))) return false;
    if (!(htmlSurface = client->GetISteamHTMLSurface(u, p, "STEAMHTMLSURFACE_INTERFACE_VERSION_003"))) return false;
    if (!(inventory = client->GetISteamInventory(u, p, "STEAMINVENTORY_INTERFACE_V001"))) return false;
    video = client->GetISteamVideo(u, p, "STEAMVIDEO_INTERFACE_V001");
    return video != nullptr;
}

// An app id of 0 leaves without marking a failure, so a later call looks at the header again. Any
// failure past that point sets `failed` and releases the library.
void Steam_Init() {
    if (g_steam.initialised || g_steam.failed) {
        DebugConsole->Output("Steam already initialised\n");
        return;
    }
    const int32_t appId = static_cast<int32_t>(Game_HeaderRecord().steamAppId);
    if (appId != 0) WriteAppIdFile(appId);
    if (!g_steam.enabled) return;
    DebugConsole->Output("Steam_Init\n");
    bool started = false;
    if (!LoadSteamLib()) {
        DebugConsole->Output("Failed LoadSteamLib() call: %s\n", g_steam.error);
    } else {
        started = SteamInit();
        DebugConsole->Output("Steam_Init\n");
    }
    if (started) {
        DebugConsole->Output("LoadSteamLib and _steamInit both ok\n");
        return;
    }
    g_steam.failed = true;
    if (g_steam.error) {
        DebugConsole->Output("SteamInit failed: %s\n", g_steam.error);
    } else {
        DebugConsole->Output("SteamInit failed with no msg\n");
    }
    FreeSteamLib();
}

bool Steam_IsInitialised() { return g_steam.initialised; }

void Steam_Tick() {
    if (!g_steam.initialised) return;
    // Runs the waiting callbacks and call results on this thread, before the statistics tick, so
    // the tick comes after this frame's answers have been handled.
    g_steam.entries.runCallbacks();
    Steam_UserStats_Tick();
}

// The order is the reverse of dependence. The services and leftover handlers go first, while the
// accessors and unregister functions still work; then the client stops; the library goes last,
// because releasing it clears the entry points, including the shutdown function itself.
void Steam_Shutdown() {
    if (!g_steam.initialised) {
        DebugConsole->Output("Not shutting down steam as it is not initialised\n");
        return;
    }
    ReleaseConsole->Output("Steam_Shutdown1\n");
    Steam_UserStats_Shutdown();
    ReleaseConsole->Output("Steam_Shutdown2\n");
    Steam_RemoteStorage_Shutdown();
    ReleaseConsole->Output("Steam_Shutdown3\n");
    Steam_Screenshots_Shutdown();
    ReleaseConsole->Output("Steam_Shutdown4\n");
    Steam_Friends_Shutdown();
    ReleaseConsole->Output("Steam_Shutdown5\n");
    Steam_UGC_Shutdown();
    // Handlers whose answers never came: the client forgets them as it stops.
    Steam_FreeCallHandlers();
    ReleaseConsole->Output("Steam_Shutdown6\n");
    g_steam.entries.shutdown();
    ReleaseConsole->Output("Steam_Shutdown7\n");
    g_steam.initialised = false;
    ReleaseConsole->Output("Steam_Shutdown8\n");
    FreeSteamLib();
    ReleaseConsole->Output("Steam_Shutdown9\n");
    Timing_Sleep(g_steam.shutdownWait);
}

// The text is passed as an argument and not as the format, so percent signs in a Steam message are
// printed as they are.
void Steam_WarningHook(int, const char* text) { DebugConsole->Output("%s", text ? text : ""); }

namespace {
// Takes a pointer to a member, so one test serves all the accessors. The interface table keeps its
// old pointers after a shutdown, and the `initialised` check is what stops them from being handed
// out.
template <typename T>
T* Give(T* SteamInterfaces::*field) {
    return g_steam.initialised && g_steam.interfaces ? g_steam.interfaces->*field : nullptr;
}
}  // namespace

ISteamUser* Steam_User() { return Give(&SteamInterfaces::user); }
ISteamFriends* Steam_Friends() { return Give(&SteamInterfaces::friends); }
ISteamUtils* Steam_Utils() { return Give(&SteamInterfaces::utils); }
ISteamUserStats* Steam_UserStats() { return Give(&SteamInterfaces::userStats); }
ISteamApps* Steam_Apps() { return Give(&SteamInterfaces::apps); }
ISteamRemoteStorage* Steam_RemoteStorage() { return Give(&SteamInterfaces::remoteStorage); }
ISteamScreenshots* Steam_Screenshots() { return Give(&SteamInterfaces::screenshots); }
ISteamUGC* Steam_UGC() { return Give(&SteamInterfaces::ugc); }

// Gives 0 without the utilities interface; the plain Workshop queries use this as their consumer
// app.
AppId_t Steam_AppId() {
    ISteamUtils* utils = Steam_Utils();
    return utils ? utils->GetAppID() : 0;
}

bool Steam_LoggedOn() {
    ISteamUser* user = Steam_User();
    return user && user->BLoggedOn();
}

// Does nothing when the library is not loaded, so a callback object constructed at that time is
// never registered with the client.
void Steam_RegisterCallback(CCallbackBase* callback, int32_t callbackId) {
    if (g_steam.entries.registerCallback) g_steam.entries.registerCallback(callback, callbackId);
}
void Steam_UnregisterCallback(CCallbackBase* callback) {
    if (g_steam.entries.unregisterCallback) g_steam.entries.unregisterCallback(callback);
}
void Steam_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    if (g_steam.entries.registerCallResult) g_steam.entries.registerCallResult(callback, call);
}
void Steam_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    if (g_steam.entries.unregisterCallResult) g_steam.entries.unregisterCallResult(callback, call);
}

void Steam_SetProgramFolder(const std::string& folder) { g_steam.programFolder = folder; }
void Steam_SetShutdownWait(int64_t microseconds) { g_steam.shutdownWait = microseconds; }

// ---- One-call handlers -----------------------------------------------------------------------------

namespace {
// A local static is built on first use, so a handler can be created from any file without
// depending on the order in which globals are initialised.
std::set<SteamCallHandler*>& LiveHandlers() {
    static std::set<SteamCallHandler*> live;
    return live;
}
}  // namespace

SteamCallHandler::SteamCallHandler() { LiveHandlers().insert(this); }
// This runs after the derived handler's members are destroyed, so a CCallResult it holds has
// already unregistered itself by the time the entry leaves the set.
SteamCallHandler::~SteamCallHandler() { LiveHandlers().erase(this); }

// Each delete erases its own entry through the destructor, which would invalidate an iterator held
// across it. Taking the first element afresh every time avoids that, and the loop ends when the
// set is empty.
void Steam_FreeCallHandlers() {
    while (!LiveHandlers().empty()) delete *LiveHandlers().begin();
}

// Puts everything back to its starting values, including the failure flag, program folder and
// shutdown wait, so that Steam_Init may try again. Services and handlers are cleared before the
// library is released, because their unregister calls need the entry points, and the table is
// deleted before the assignment that drops its only pointer.
void Steam_Reset() {
    SteamUserStats_Reset();
    SteamRemoteStorage_Reset();
    SteamFriends_Reset();
    SteamUGC_Reset();
    Steam_FreeCallHandlers();
    FreeSteamLib();
    delete g_steam.interfaces;
    g_steam = SteamState{};
}
