#pragma once
// An in-process Steam client library for tests. Constructing it puts it in place of the shared
// library (HostSteam_UseLibrary), so the runner's next Steam start-up binds to it through the same
// eleven entry points and the same interfaces. Tests script its answers through the public fields
// and read back what the runner asked of it.
//
// Asynchronous calls return fresh call handles and wait in `pending`. SteamAPI_RunCallbacks first
// delivers the queued broadcast callbacks, then (with autoAnswer) answers every call that was
// pending when it started, each from the scripted state at that moment; with autoAnswer off a
// test answers a call itself with Answer().

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/steam/SteamApi.h"

class SteamDouble {
public:
    SteamDouble();
    ~SteamDouble();
    SteamDouble(const SteamDouble&) = delete;
    SteamDouble& operator=(const SteamDouble&) = delete;

    // ---- Start-up -------------------------------------------------------------------------------
    bool initSafe = true;                     // SteamAPI_InitSafe's answer
    std::set<std::string> missingEntries;     // entry points the library does not export
    std::set<std::string> missingInterfaces;  // version strings the client answers with null

    // ---- User, friends, utils, apps ---------------------------------------------------------------
    bool loggedOn = true;
    uint64_t steamId = 0x0110000100A1B2C3ull;
    AppId_t appId = 12345;
    std::string personaName = "Player One";
    std::map<uint64_t, std::string> friendNames;
    std::set<uint64_t> unknownUsers;  // RequestUserInformation fetches these (answers true)
    bool overlayEnabled = true;
    std::vector<std::string> overlays;  // "dialog:Friends", "web:URL", "store:ID", "user:DIALOG:ID"
    std::string language = "english";
    std::string languages = "english,german,french";

    // ---- Statistics and leaderboards ---------------------------------------------------------------
    std::map<std::string, int32_t> intStats;
    std::map<std::string, float> floatStats;
    std::map<std::string, bool> achievements;  // a name not listed is refused
    bool storeStatsAnswer = true;
    int32_t storeStatsCalls = 0;
    int32_t requestStatsCalls = 0;
    int32_t resetCalls = 0;

    struct Entry {
        uint64_t user;
        int32_t rank;
        int32_t score;
        std::vector<int32_t> details;
    };
    struct Board {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Board> boards;  // board i has handle 1000 + i
    struct Upload {
        std::string board;
        int32_t method;
        int32_t score;
        std::vector<int32_t> details;
    };
    std::vector<Upload> uploads;     // in the order the runner sent them
    std::vector<std::string> finds;  // "find:NAME" or "create:NAME:SORT:DISPLAY"
    struct Download {
        std::string board;
        int32_t request, start, end;
    };
    std::vector<Download> downloads;
    SteamLeaderboard_t BoardHandle(const std::string& name) const;  // 0 when unknown

    // ---- Cloud files ------------------------------------------------------------------------------
    std::map<std::string, std::string> cloudFiles;
    std::set<std::string> persisted;
    std::vector<std::string> forgotten;
    std::map<std::string, uint32_t> syncPlatforms;
    bool quotaAnswer = true;
    int32_t quotaTotal = 1000000;
    int32_t quotaAvailable = 250000;
    bool cloudForAccount = true;
    bool cloudForApp = false;
    std::vector<std::string> shares;              // file names shared
    std::map<std::string, int32_t> shareResults;  // result code per file name (default 1)
    struct Publish {
        std::string file, preview, title, description;
        AppId_t appId;
    };
    std::vector<Publish> publishes;
    int32_t publishResult = 1;

    // ---- Screenshots --------------------------------------------------------------------------------
    bool screenshotsHooked = false;
    std::vector<std::string> screenshots;  // "PATH WIDTHxHEIGHT"

    // ---- Workshop --------------------------------------------------------------------------------------
    struct Item {
        uint32_t state = 0;
        bool installed = false;  // GetItemInstallInfo answers
        uint64_t sizeOnDisk = 0;
        std::string folder;
        bool downloadInfo = false;  // GetItemDownloadInfo answers
        uint64_t downloaded = 0, total = 0;
        SteamUGCDetails_t details{};
    };
    std::map<PublishedFileId_t, Item> items;
    std::vector<PublishedFileId_t> subscribed;
    int32_t updateStatus = 0;
    uint64_t updateProcessed = 0, updateTotal = 0;
    std::vector<std::string> ugcCalls;  // every Workshop setter and call, with its arguments
    struct Query {
        std::vector<PublishedFileId_t> results;
        uint32_t totalMatching = 0;
        int32_t result = 1;
        bool released = false;
    };
    std::map<UGCQueryHandle_t, Query> queries;
    std::vector<PublishedFileId_t> queryResults;  // what the next query made returns
    std::set<uint32_t> unreadableResults;         // result indices GetQueryUGCResult refuses
    struct UgcDownload {
        UGCHandle_t content;
        std::string location;
    };
    std::vector<UgcDownload> ugcDownloads;
    int32_t callResultCode = 1;  // the result code of the Workshop call results

    // ---- Callbacks ---------------------------------------------------------------------------------------
    struct Pending {
        SteamAPICall_t call;
        std::string kind;
        std::function<void(bool ioFailure)> answer;
    };
    std::vector<Pending> pending;  // unanswered calls, oldest first
    bool autoAnswer = true;
    std::map<std::string, int32_t> ioFailures;  // kind -> how many of the next auto answers fail
    // Answers one pending call now (inside a test, as if RunCallbacks did it).
    void Answer(SteamAPICall_t call, bool ioFailure = false);
    int32_t PendingOf(const std::string& kind) const;
    // Queues a broadcast for the next SteamAPI_RunCallbacks.
    template <typename T>
    void Broadcast(const T& parameter) {
        QueueBroadcast(T::kCallbackId, &parameter, sizeof parameter);
    }
    std::map<CCallbackBase*, int32_t> callbacks;  // registered broadcast listeners
    std::multimap<SteamAPICall_t, CCallbackBase*> callResults;
    std::vector<std::string> log;  // entry points and hooks, in order
    SteamWarningHook warningHook = nullptr;
    int32_t runCallbacksCalls = 0;

    // The double's entry points and interfaces (used by the loader and the answers).
    void RunCallbacks();
    SteamAPICall_t NewCall(const std::string& kind, std::function<void(bool)> answer);
    template <typename T>
    void Deliver(SteamAPICall_t call, T parameter, bool ioFailure) {
        DeliverResult(call, &parameter, ioFailure);
    }
    void DeliverResult(SteamAPICall_t call, void* parameter, bool ioFailure);
    void QueueBroadcast(int32_t id, const void* data, size_t size);

    struct Parts;
    Parts* parts;

private:
    struct Queued {
        int32_t id;
        std::vector<uint8_t> bytes;
    };
    std::vector<Queued> broadcasts_;
    SteamAPICall_t nextCall_ = 0x5000;
};
