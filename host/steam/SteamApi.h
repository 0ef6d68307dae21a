#pragma once
// The Steam client library as the runner reaches it: eleven entry points looked up by name, the
// interface objects that the client hands out by version string, the callback objects that the
// library calls back, and the parameter structures of the callbacks and call results the runner
// listens for. Everything here is our own declaration of what the runner calls; whether the real
// library or the in-process test double answers is decided by the loader (SteamLibrary.h).

#include <cstddef>
#include <cstdint>

using HSteamUser = int32_t;
using HSteamPipe = int32_t;
using SteamAPICall_t = uint64_t;  // 0: the library refused the call
using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;
using UGCHandle_t = uint64_t;
using PublishedFileId_t = uint64_t;
using UGCQueryHandle_t = uint64_t;
using UGCUpdateHandle_t = uint64_t;
using ScreenshotHandle = uint32_t;
using AppId_t = uint32_t;
using AccountID_t = uint32_t;

constexpr uint64_t kSteamInvalidHandle = ~0ull;
constexpr int32_t kSteamResultOK = 1;

// ---- Callback objects --------------------------------------------------------------------------

// The base of every object the library calls back: a broadcast callback or the answer to one call.
class CCallbackBase {
public:
    static constexpr uint8_t kFlagRegistered = 1;  // set by the library while registered

    virtual void Run(void* parameter, bool ioFailure, SteamAPICall_t call) = 0;
    virtual void Run(void* parameter) = 0;
    virtual int GetCallbackSizeBytes() = 0;

    uint8_t callbackFlags = 0;
    int32_t callbackId = 0;

protected:
    ~CCallbackBase() = default;
};

// ---- Parameter structures, with their callback ids ---------------------------------------------

struct GameOverlayActivated_t {
    static constexpr int32_t kCallbackId = 331;
    uint8_t active;
};
struct UserStatsReceived_t {
    static constexpr int32_t kCallbackId = 1101;
    uint64_t gameId;
    int32_t result;
    uint64_t steamIdUser;
};
struct UserStatsStored_t {
    static constexpr int32_t kCallbackId = 1102;
    uint64_t gameId;
    int32_t result;
};
struct UserAchievementStored_t {
    static constexpr int32_t kCallbackId = 1103;
    uint64_t gameId;
    bool groupAchievement;
    char achievementName[128];
    uint32_t currentProgress;
    uint32_t maxProgress;
};
struct LeaderboardFindResult_t {
    static constexpr int32_t kCallbackId = 1104;
    SteamLeaderboard_t leaderboard;
    uint8_t leaderboardFound;
};
struct LeaderboardScoresDownloaded_t {
    static constexpr int32_t kCallbackId = 1105;
    SteamLeaderboard_t leaderboard;
    SteamLeaderboardEntries_t entries;
    int32_t entryCount;
};
struct LeaderboardScoreUploaded_t {
    static constexpr int32_t kCallbackId = 1106;
    uint8_t success;
    SteamLeaderboard_t leaderboard;
    int32_t score;
    uint8_t scoreChanged;
    int32_t globalRankNew;
    int32_t globalRankPrevious;
};
struct RemoteStorageFileShareResult_t {
    static constexpr int32_t kCallbackId = 1307;
    int32_t result;
    UGCHandle_t file;
    char filename[260];
};
struct RemoteStoragePublishFileResult_t {
    static constexpr int32_t kCallbackId = 1309;
    int32_t result;
    PublishedFileId_t publishedFileId;
    bool userNeedsToAcceptAgreement;
};
struct RemoteStorageSubscribePublishedFileResult_t {
    static constexpr int32_t kCallbackId = 1313;
    int32_t result;
    PublishedFileId_t publishedFileId;
};
struct RemoteStorageUnsubscribePublishedFileResult_t {
    static constexpr int32_t kCallbackId = 1315;
    int32_t result;
    PublishedFileId_t publishedFileId;
};
struct RemoteStorageDownloadUGCResult_t {
    static constexpr int32_t kCallbackId = 1317;
    int32_t result;
    UGCHandle_t file;
    AppId_t appId;
    int32_t sizeInBytes;
    char filename[260];
    uint64_t steamIdOwner;
};
struct RemoteStoragePublishedFileSubscribed_t {
    static constexpr int32_t kCallbackId = 1321;
    PublishedFileId_t publishedFileId;
    AppId_t appId;
};
struct RemoteStoragePublishedFileUnsubscribed_t {
    static constexpr int32_t kCallbackId = 1322;
    PublishedFileId_t publishedFileId;
    AppId_t appId;
};
struct ScreenshotRequested_t {
    static constexpr int32_t kCallbackId = 2302;
};

struct LeaderboardEntry_t {
    uint64_t steamIdUser;
    int32_t globalRank;
    int32_t score;
    int32_t details;  // the number of detail values
    UGCHandle_t ugc;
};

struct SteamUGCDetails_t {
    PublishedFileId_t publishedFileId;
    int32_t result;
    int32_t fileType;
    AppId_t creatorAppId;
    AppId_t consumerAppId;
    char title[129];
    char description[8000];
    uint64_t steamIdOwner;
    uint32_t timeCreated;
    uint32_t timeUpdated;
    uint32_t timeAddedToUserList;
    int32_t visibility;
    bool banned;
    bool acceptedForUse;
    bool tagsTruncated;
    char tags[1025];
    UGCHandle_t file;
    UGCHandle_t previewFile;
    char fileName[260];
    int32_t fileSize;
    int32_t previewFileSize;
    char url[256];
    uint32_t votesUp;
    uint32_t votesDown;
    float score;
    uint32_t numChildren;
};

struct SteamUGCQueryCompleted_t {
    static constexpr int32_t kCallbackId = 3401;
    UGCQueryHandle_t handle;
    int32_t result;
    uint32_t numResultsReturned;
    uint32_t totalMatchingResults;
    bool cachedData;
};
struct SteamUGCRequestUGCDetailsResult_t {
    static constexpr int32_t kCallbackId = 3402;
    SteamUGCDetails_t details;
    bool cachedData;
};
struct CreateItemResult_t {
    static constexpr int32_t kCallbackId = 3403;
    int32_t result;
    PublishedFileId_t publishedFileId;
    bool userNeedsToAcceptAgreement;
};
struct SubmitItemUpdateResult_t {
    static constexpr int32_t kCallbackId = 3404;
    int32_t result;
    bool userNeedsToAcceptAgreement;
};
struct ItemInstalled_t {
    static constexpr int32_t kCallbackId = 3405;
    AppId_t appId;
    PublishedFileId_t publishedFileId;
};

struct SteamParamStringArray_t {
    const char** strings;
    int32_t count;
};

// ---- Interfaces ---------------------------------------------------------------------------------
// Only the methods the runner calls, in the order the runner's services use them. The interfaces
// the runner only fetches and keeps are named, never called.

class ISteamMatchmaking;
class ISteamMatchmakingServers;
class ISteamNetworking;
class ISteamHTTP;
class ISteamUnifiedMessages;
class ISteamController;
class ISteamAppList;
class ISteamMusic;
class ISteamMusicRemote;
class ISteamHTMLSurface;
class ISteamInventory;
class ISteamVideo;

class ISteamUser {
public:
    virtual bool BLoggedOn() = 0;
    virtual uint64_t GetSteamID() = 0;

protected:
    ~ISteamUser() = default;
};

class ISteamFriends {
public:
    virtual const char* GetPersonaName() = 0;
    virtual const char* GetFriendPersonaName(uint64_t steamId) = 0;
    virtual void ActivateGameOverlay(const char* dialog) = 0;
    virtual void ActivateGameOverlayToWebPage(const char* url) = 0;
    virtual void ActivateGameOverlayToStore(AppId_t appId, int32_t flag) = 0;
    virtual void ActivateGameOverlayToUser(const char* dialog, uint64_t steamId) = 0;
    virtual bool RequestUserInformation(uint64_t steamId, bool nameOnly) = 0;

protected:
    ~ISteamFriends() = default;
};

class ISteamUtils {
public:
    virtual AppId_t GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;

protected:
    ~ISteamUtils() = default;
};

class ISteamUserStats {
public:
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetStat(const char* name, int32_t* value) = 0;
    virtual bool GetStat(const char* name, float* value) = 0;
    virtual bool SetStat(const char* name, int32_t value) = 0;
    virtual bool SetStat(const char* name, float value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    virtual bool StoreStats() = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;
    virtual SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) = 0;
    virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
    virtual const char* GetLeaderboardName(SteamLeaderboard_t leaderboard) = 0;
    virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, int32_t dataRequest,
                                                      int32_t rangeStart, int32_t rangeEnd) = 0;
    virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index,
                                               LeaderboardEntry_t* entry, int32_t* details, int32_t detailsMax) = 0;
    virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t uploadMethod, int32_t score,
                                                  const int32_t* details, int32_t detailCount) = 0;

protected:
    ~ISteamUserStats() = default;
};

class ISteamApps {
public:
    virtual const char* GetCurrentGameLanguage() = 0;
    virtual const char* GetAvailableGameLanguages() = 0;

protected:
    ~ISteamApps() = default;
};

class ISteamRemoteStorage {
public:
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
    virtual bool FileForget(const char* name) = 0;
    virtual bool FileDelete(const char* name) = 0;
    virtual SteamAPICall_t FileShare(const char* name) = 0;
    virtual bool SetSyncPlatforms(const char* name, uint32_t platforms) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool FilePersisted(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool GetQuota(int32_t* totalBytes, int32_t* availableBytes) = 0;
    virtual bool IsCloudEnabledForAccount() = 0;
    virtual bool IsCloudEnabledForApp() = 0;
    virtual SteamAPICall_t PublishWorkshopFile(const char* file, const char* previewFile, AppId_t consumerAppId,
                                               const char* title, const char* description, int32_t visibility,
                                               SteamParamStringArray_t* tags, int32_t fileType) = 0;
    virtual SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) = 0;

protected:
    ~ISteamRemoteStorage() = default;
};

class ISteamScreenshots {
public:
    virtual void HookScreenshots(bool hook) = 0;
    virtual ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                                    int32_t height) = 0;

protected:
    ~ISteamScreenshots() = default;
};

class ISteamUGC {
public:
    virtual SteamAPICall_t CreateItem(AppId_t consumerAppId, int32_t fileType) = 0;
    virtual UGCUpdateHandle_t StartItemUpdate(AppId_t consumerAppId, PublishedFileId_t item) = 0;
    virtual bool SetItemTitle(UGCUpdateHandle_t update, const char* title) = 0;
    virtual bool SetItemDescription(UGCUpdateHandle_t update, const char* description) = 0;
    virtual bool SetItemVisibility(UGCUpdateHandle_t update, int32_t visibility) = 0;
    virtual bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) = 0;
    virtual bool SetItemContent(UGCUpdateHandle_t update, const char* folder) = 0;
    virtual bool SetItemPreview(UGCUpdateHandle_t update, const char* file) = 0;
    virtual SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote) = 0;
    virtual int32_t GetItemUpdateProgress(UGCUpdateHandle_t update, uint64_t* processed, uint64_t* total) = 0;
    virtual SteamAPICall_t SubscribeItem(PublishedFileId_t item) = 0;
    virtual SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) = 0;
    virtual uint32_t GetNumSubscribedItems() = 0;
    virtual uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t maxEntries) = 0;
    virtual uint32_t GetItemState(PublishedFileId_t item) = 0;
    virtual bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                    uint32_t* timeStamp) = 0;
    virtual bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* downloaded, uint64_t* total) = 0;
    virtual SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t maxAgeSeconds) = 0;
    virtual UGCQueryHandle_t CreateQueryUserUGCRequest(AccountID_t account, int32_t listType, int32_t matchingType,
                                                       int32_t sortOrder, AppId_t creatorAppId, AppId_t consumerAppId,
                                                       uint32_t page) = 0;
    virtual UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t queryType, int32_t matchingType, AppId_t creatorAppId,
                                                      AppId_t consumerAppId, uint32_t page) = 0;
    virtual bool AddRequiredTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool AddExcludedTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool SetReturnLongDescription(UGCQueryHandle_t query, bool on) = 0;
    virtual bool SetReturnTotalOnly(UGCQueryHandle_t query, bool on) = 0;
    virtual bool SetAllowCachedResponse(UGCQueryHandle_t query, uint32_t maxAgeSeconds) = 0;
    virtual bool SetCloudFileNameFilter(UGCQueryHandle_t query, const char* fileName) = 0;
    virtual bool SetMatchAnyTag(UGCQueryHandle_t query, bool on) = 0;
    virtual bool SetSearchText(UGCQueryHandle_t query, const char* text) = 0;
    virtual bool SetRankedByTrendDays(UGCQueryHandle_t query, uint32_t days) = 0;
    virtual SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) = 0;
    virtual bool GetQueryUGCResult(UGCQueryHandle_t query, uint32_t index, SteamUGCDetails_t* details) = 0;
    virtual bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) = 0;

protected:
    ~ISteamUGC() = default;
};

using SteamWarningHook = void (*)(int severity, const char* text);

class ISteamClient {
public:
    virtual ISteamUser* GetISteamUser(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamFriends* GetISteamFriends(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamUtils* GetISteamUtils(HSteamPipe pipe, const char* version) = 0;
    virtual ISteamMatchmaking* GetISteamMatchmaking(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamMatchmakingServers* GetISteamMatchmakingServers(HSteamUser user, HSteamPipe pipe,
                                                                  const char* version) = 0;
    virtual ISteamUserStats* GetISteamUserStats(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamApps* GetISteamApps(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamNetworking* GetISteamNetworking(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamRemoteStorage* GetISteamRemoteStorage(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamScreenshots* GetISteamScreenshots(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamHTTP* GetISteamHTTP(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamUnifiedMessages* GetISteamUnifiedMessages(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamController* GetISteamController(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamUGC* GetISteamUGC(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamAppList* GetISteamAppList(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamMusic* GetISteamMusic(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamMusicRemote* GetISteamMusicRemote(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamHTMLSurface* GetISteamHTMLSurface(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamInventory* GetISteamInventory(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamVideo* GetISteamVideo(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void SetWarningMessageHook(SteamWarningHook hook) = 0;

protected:
    ~ISteamClient() = default;
};

// ---- Entry points --------------------------------------------------------------------------------

using SteamAPI_Init_f = bool (*)();
using SteamAPI_InitSafe_f = bool (*)();
using SteamClient_f = ISteamClient* (*)();
using SteamAPI_RunCallbacks_f = void (*)();
using SteamAPI_Shutdown_f = void (*)();
using SteamAPI_GetHSteamUser_f = HSteamUser (*)();
using SteamAPI_GetHSteamPipe_f = HSteamPipe (*)();
using SteamAPI_RegisterCallback_f = void (*)(CCallbackBase* callback, int32_t callbackId);
using SteamAPI_UnregisterCallback_f = void (*)(CCallbackBase* callback);
using SteamAPI_RegisterCallResult_f = void (*)(CCallbackBase* callback, SteamAPICall_t call);
using SteamAPI_UnregisterCallResult_f = void (*)(CCallbackBase* callback, SteamAPICall_t call);
