/*
 * Plays the Steam client library inside the test process, with the fields of a SteamDouble as both
 * its script and its record. Constructing a double makes it the in-process library, so host code
 * that loads the library and looks up names gets the entry functions below, which reach the double
 * through g_double. Immediate calls read or change its fields; an asynchronous call leaves an
 * answer function in pending and returns a call number. RunCallbacks or a direct Answer later runs
 * that function, and the result goes to the callback registered for the number.
 */
#include "host/steam/testing/SteamDouble.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/steam/SteamLibrary.h"

namespace {

// The double that the entry functions act on, or null when there is none. They are plain functions
// without an argument for state, so they need this global. A newer double takes the place of an
// older one, so tests must keep to one at a time.
SteamDouble* g_double = nullptr;

// Cuts text that does not fit and still ends it with a zero byte: with a capacity of 8,
// "content.bin" becomes "content".
void CopyText(char* out, size_t capacity, const std::string& text) { std::snprintf(out, capacity, "%s", text.c_str()); }

}  // namespace

// ---- Interfaces ------------------------------------------------------------------------------------

class DoubleUser final : public ISteamUser {
public:
    explicit DoubleUser(SteamDouble& d) : d_(d) {}
    bool BLoggedOn() override { return d_.loggedOn; }
    uint64_t GetSteamID() override { return d_.steamId; }

private:
    SteamDouble& d_;
};

// Answers names from the double's fields and turns an overlay request into one line in overlays,
// kind first: a store request for app 10 with flag 1 becomes "store:10:1". The returned names
// point into the double's own strings, so they last only until the string changes or the double
// goes.
class DoubleFriends final : public ISteamFriends {
public:
    explicit DoubleFriends(SteamDouble& d) : d_(d) {}
    const char* GetPersonaName() override { return d_.personaName.c_str(); }
    const char* GetFriendPersonaName(uint64_t steamId) override {
        auto found = d_.friendNames.find(steamId);
        return found == d_.friendNames.end() ? "" : found->second.c_str();
    }
    void ActivateGameOverlay(const char* dialog) override { d_.overlays.push_back(std::string("dialog:") + dialog); }
    void ActivateGameOverlayToWebPage(const char* url) override { d_.overlays.push_back(std::string("web:") + url); }
    void ActivateGameOverlayToStore(AppId_t appId, int32_t flag) override {
        d_.overlays.push_back("store:" + std::to_string(appId) + ":" + std::to_string(flag));
    }
    void ActivateGameOverlayToUser(const char* dialog, uint64_t steamId) override {
        d_.overlays.push_back(std::string("user:") + dialog + ":" + std::to_string(steamId));
    }
    // True means that the user's details are not at hand and will arrive later, so a test lists in
    // unknownUsers the ids that should take that path. Nothing is queued here; the test sends the
    // arrival itself through QueueBroadcast.
    bool RequestUserInformation(uint64_t steamId, bool) override { return d_.unknownUsers.count(steamId) != 0; }

private:
    SteamDouble& d_;
};

class DoubleUtils final : public ISteamUtils {
public:
    explicit DoubleUtils(SteamDouble& d) : d_(d) {}
    AppId_t GetAppID() override { return d_.appId; }
    bool IsOverlayEnabled() override { return d_.overlayEnabled; }

private:
    SteamDouble& d_;
};

// Keeps stats and achievements in maps that the test fills beforehand, and leaderboards in boards.
// A leaderboard handle is 1000 plus the board's index, so boards may be appended to but not
// reordered while handles are in use.
class DoubleUserStats final : public ISteamUserStats {
public:
    explicit DoubleUserStats(SteamDouble& d) : d_(d) {}
    bool RequestCurrentStats() override {
        // Counts the request and queues no reply; a test that needs one sends it with
        // QueueBroadcast.
        ++d_.requestStatsCalls;
        return true;
    }
    bool GetStat(const char* name, int32_t* value) override {
        // Integer and float stats live in separate maps, so a name held in one is unknown to the
        // other overload. On failure *value keeps what the caller had there.
        auto found = d_.intStats.find(name);
        if (found == d_.intStats.end()) return false;
        *value = found->second;
        return true;
    }
    bool GetStat(const char* name, float* value) override {
        auto found = d_.floatStats.find(name);
        if (found == d_.floatStats.end()) return false;
        *value = found->second;
        return true;
    }
    bool SetStat(const char* name, int32_t value) override {
        // The check comes first because operator[] would create the missing entry, and a stat the
        // test has not declared must stay unknown.
        if (!d_.intStats.count(name)) return false;
        d_.intStats[name] = value;
        return true;
    }
    bool SetStat(const char* name, float value) override {
        if (!d_.floatStats.count(name)) return false;
        d_.floatStats[name] = value;
        return true;
    }
    bool UpdateAvgRateStat(const char* name, float count, double length) override {
        // A length of zero or less is refused before the division. The quotient replaces the old
        // value and takes no account of earlier calls: count 30 with length 60 stores 0.5.
        if (!d_.floatStats.count(name) || length <= 0) return false;
        d_.floatStats[name] = static_cast<float>(count / length);
        return true;
    }
    bool GetAchievement(const char* name, bool* achieved) override {
        auto found = d_.achievements.find(name);
        if (found == d_.achievements.end()) return false;
        *achieved = found->second;
        return true;
    }
    bool SetAchievement(const char* name) override { return Change(name, true); }
    bool ClearAchievement(const char* name) override { return Change(name, false); }
    bool StoreStats() override {
        ++d_.storeStatsCalls;
        // A test can make the store fail through storeStatsAnswer; values set earlier stay in the
        // maps either way.
        return d_.storeStatsAnswer;
    }
    bool ResetAllStats(bool achievementsToo) override {
        ++d_.resetCalls;
        return true;
    }
    SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) override {
        // Copied because the answer runs later, when the caller's buffer may be gone.
        const std::string board = name;
        d_.finds.push_back("create:" + board + ":" + std::to_string(sort) + ":" + std::to_string(display));
        return d_.NewCall("find", [this, board](bool io) {
            // The board comes into being when the answer runs, not when the call is made. The
            // check keeps names unique when two create calls for one name are pending: the second
            // finds the board made by the first.
            if (!d_.BoardHandle(board)) d_.boards.push_back({board, {}});
            Answer(board, io);
        });
    }
    SteamAPICall_t FindLeaderboard(const char* name) override {
        const std::string board = name;
        d_.finds.push_back("find:" + board);
        return d_.NewCall("find", [this, board](bool io) { Answer(board, io); });
    }
    const char* GetLeaderboardName(SteamLeaderboard_t handle) override {
        // A handle below 1000, including the 0 for no board, wraps round to a huge unsigned index
        // and fails the bound check, so one comparison covers both ends.
        const size_t index = handle - 1000;
        return index < d_.boards.size() ? d_.boards[index].name.c_str() : "";
    }
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t handle, int32_t request, int32_t start,
                                              int32_t end) override {
        // The range is recorded for the test but does not limit the answer: a board with 3
        // entries, asked for 1 to 2, still answers with a count of 3.
        d_.downloads.push_back({GetLeaderboardName(handle), request, start, end});
        return d_.NewCall("download", [this, handle](bool io) {
            LeaderboardScoresDownloaded_t answer{};
            answer.leaderboard = handle;
            // The entries handle is the same number as the board handle, which lets
            // GetDownloadedLeaderboardEntry find the board by subtracting 1000, without a table of
            // downloads.
            answer.entries = handle;
            const size_t index = handle - 1000;
            answer.entryCount = index < d_.boards.size() ? static_cast<int32_t>(d_.boards[index].entries.size()) : 0;
            d_.Deliver(current_, answer, io);
        });
    }
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index, LeaderboardEntry_t* entry,
                                       int32_t* details, int32_t detailsMax) override {
        // Entries are read from the board as it is now, not from a copy made at download time, so
        // a change in between shows up here.
        const size_t board = entries - 1000;
        if (board >= d_.boards.size() || index < 0 || static_cast<size_t>(index) >= d_.boards[board].entries.size())
            return false;
        const SteamDouble::Entry& e = d_.boards[board].entries[index];
        *entry = LeaderboardEntry_t{e.user, e.rank, e.score, static_cast<int32_t>(e.details.size()), 0};
        // The entry reports the full number of details even when fewer are copied: 4 details with
        // room for 2 copies 2 and reports 4.
        const int32_t copied = std::min<int32_t>(detailsMax, static_cast<int32_t>(e.details.size()));
        if (details) std::copy_n(e.details.begin(), copied, details);
        return true;
    }
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t handle, int32_t method, int32_t score,
                                          const int32_t* details, int32_t count) override {
        // Null details are recorded as an empty list whatever count says, since the range then
        // starts and ends at null.
        d_.uploads.push_back({GetLeaderboardName(handle), method, score,
                              std::vector<int32_t>(details, details + (details ? count : 0))});
        // Reports success and a changed score without touching boards, so a later download shows
        // the entries the test set, not the uploaded score.
        return d_.NewCall("upload", [this, handle, score](bool io) {
            LeaderboardScoreUploaded_t answer{};
            answer.success = 1;
            answer.leaderboard = handle;
            answer.score = score;
            answer.scoreChanged = 1;
            d_.Deliver(current_, answer, io);
        });
    }

    // Set by SteamDouble::Answer just before it runs the answer function. The function cannot
    // capture the number itself, because NewCall hands it out only after the function has been
    // built.
    SteamAPICall_t current_ = 0;  // the call being answered

private:
    // Changes an achievement the test has declared; an unknown name gives false and is not added.
    bool Change(const char* name, bool value) {
        auto found = d_.achievements.find(name);
        if (found == d_.achievements.end()) return false;
        found->second = value;
        return true;
    }
    // Looks the board up when the call is answered, so a find also sees boards added since it was
    // made. Without a match the handle is 0 and the found flag is false.
    void Answer(const std::string& board, bool io) {
        LeaderboardFindResult_t answer{};
        answer.leaderboard = d_.BoardHandle(board);
        answer.leaderboardFound = answer.leaderboard != 0;
        d_.Deliver(current_, answer, io);
    }

    SteamDouble& d_;
};

class DoubleApps final : public ISteamApps {
public:
    explicit DoubleApps(SteamDouble& d) : d_(d) {}
    const char* GetCurrentGameLanguage() override { return d_.language.c_str(); }
    const char* GetAvailableGameLanguages() override { return d_.languages.c_str(); }

private:
    SteamDouble& d_;
};

// Splits a file into its contents, in cloudFiles, and the mark that it is kept in the cloud, in
// persisted. Writing sets both, forgetting drops just the mark and deleting drops both. After
// FileForget a file therefore still exists and can be read, while FilePersisted says false.
class DoubleRemoteStorage final : public ISteamRemoteStorage {
public:
    explicit DoubleRemoteStorage(SteamDouble& d) : d_(d) {}
    bool FileWrite(const char* name, const void* data, int32_t size) override {
        // A negative size would turn into a huge length in the cast below.
        if (size < 0) return false;
        // The length is passed explicitly, so zero bytes inside the data are kept.
        d_.cloudFiles[name] = std::string(static_cast<const char*>(data), static_cast<size_t>(size));
        d_.persisted.insert(name);
        return true;
    }
    int32_t FileRead(const char* name, void* data, int32_t size) override {
        auto found = d_.cloudFiles.find(name);
        if (found == d_.cloudFiles.end() || size < 0) return 0;
        // Reads from the start of the file and adds no terminator: a 10-byte file read with size 4
        // gives 4 bytes. A return of 0 does not tell a missing file from an empty one.
        const int32_t n = std::min<int32_t>(size, static_cast<int32_t>(found->second.size()));
        std::memcpy(data, found->second.data(), static_cast<size_t>(n));
        return n;
    }
    bool FileForget(const char* name) override {
        d_.forgotten.push_back(name);
        return d_.persisted.erase(name) != 0;
    }
    bool FileDelete(const char* name) override {
        // The return value depends on the contents alone, so a file that was forgotten earlier
        // still deletes with true.
        d_.persisted.erase(name);
        return d_.cloudFiles.erase(name) != 0;
    }
    SteamAPICall_t FileShare(const char* name) override {
        const std::string file = name;
        d_.shares.push_back(file);
        return d_.NewCall("share", [this, file](bool io) {
            RemoteStorageFileShareResult_t answer{};
            // The outcome is looked up when the answer runs, so a test may set it after the call
            // was made. A file without an entry answers 1, whether or not it is in cloudFiles.
            auto result = d_.shareResults.find(file);
            answer.result = result == d_.shareResults.end() ? 1 : result->second;
            CopyText(answer.filename, sizeof answer.filename, file);
            d_.Deliver(current_, answer, io);
        });
    }
    bool SetSyncPlatforms(const char* name, uint32_t platforms) override {
        d_.syncPlatforms[name] = platforms;
        return true;
    }
    bool FileExists(const char* name) override { return d_.cloudFiles.count(name) != 0; }
    bool FilePersisted(const char* name) override { return d_.persisted.count(name) != 0; }
    int32_t GetFileSize(const char* name) override {
        auto found = d_.cloudFiles.find(name);
        return found == d_.cloudFiles.end() ? 0 : static_cast<int32_t>(found->second.size());
    }
    bool GetQuota(int32_t* total, int32_t* available) override {
        // On refusal both outputs are left untouched.
        if (!d_.quotaAnswer) return false;
        *total = d_.quotaTotal;
        *available = d_.quotaAvailable;
        return true;
    }
    bool IsCloudEnabledForAccount() override { return d_.cloudForAccount; }
    bool IsCloudEnabledForApp() override { return d_.cloudForApp; }
    SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, AppId_t appId, const char* title,
                                       const char* description, int32_t, SteamParamStringArray_t*, int32_t) override {
        // A missing preview is allowed and recorded as empty text.
        d_.publishes.push_back({file, preview ? preview : "", title, description, appId});
        return d_.NewCall("publish", [this](bool io) {
            RemoteStoragePublishFileResult_t answer{};
            // The result is read when the answer runs, while the file id is one fixed number that
            // tests can compare against.
            answer.result = d_.publishResult;
            answer.publishedFileId = 777;
            d_.Deliver(current_, answer, io);
        });
    }
    SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t) override {
        // Records the target and writes nothing there; the answer merely names a file.
        d_.ugcDownloads.push_back({content, location});
        return d_.NewCall("ugc_download", [this, content](bool io) {
            RemoteStorageDownloadUGCResult_t answer{};
            // This code is shared with several answers in DoubleUGC, so setting it changes those
            // as well.
            answer.result = d_.callResultCode;
            answer.file = content;
            answer.appId = d_.appId;
            CopyText(answer.filename, sizeof answer.filename, "content.bin");
            d_.Deliver(current_, answer, io);
        });
    }

    // Filled in the same way as in DoubleUserStats. An interface class whose answers use such a
    // field has to be included in the assignment in SteamDouble::Answer, or its results go out
    // under a stale number.
    SteamAPICall_t current_ = 0;

private:
    SteamDouble& d_;
};

class DoubleScreenshots final : public ISteamScreenshots {
public:
    explicit DoubleScreenshots(SteamDouble& d) : d_(d) {}
    void HookScreenshots(bool hook) override { d_.screenshotsHooked = hook; }
    ScreenshotHandle AddScreenshotToLibrary(const char* file, const char*, int32_t width, int32_t height) override {
        d_.screenshots.push_back(std::string(file) + " " + std::to_string(width) + "x" + std::to_string(height));
        // The size is taken after the push, so the first screenshot gets 41 and the second 42.
        return static_cast<ScreenshotHandle>(40 + d_.screenshots.size());
    }

private:
    SteamDouble& d_;
};

// Writes requests as lines of text into ugcCalls, so a test can compare both their order and their
// arguments. Item data comes from items, and queries are kept under the handles that NewQuery
// makes. The getters leave no line.
class DoubleUGC final : public ISteamUGC {
public:
    explicit DoubleUGC(SteamDouble& d) : d_(d) {}
    SteamAPICall_t CreateItem(AppId_t app, int32_t type) override {
        Note("CreateItem " + std::to_string(app) + " " + std::to_string(type));
        return d_.NewCall("create_item", [this](bool io) {
            CreateItemResult_t answer{};
            // The id and the agreement flag below are filled in whatever this code is, so a caller
            // has to look at the result before using them.
            answer.result = d_.callResultCode;
            answer.publishedFileId = 0x10000000AULL;
            answer.userNeedsToAcceptAgreement = true;
            d_.Deliver(current_, answer, io);
        });
    }
    UGCUpdateHandle_t StartItemUpdate(AppId_t app, PublishedFileId_t item) override {
        Note("StartItemUpdate " + std::to_string(app) + " " + std::to_string(item));
        // The handle can be worked out from the item: item 7 gives 0x200000007.
        return 0x200000000ULL + item;
    }
    // The item setters ignore the update handle, so their lines show the order of calls but not
    // which update they belong to.
    bool SetItemTitle(UGCUpdateHandle_t, const char* title) override { return Note(std::string("title ") + title); }
    bool SetItemDescription(UGCUpdateHandle_t, const char* text) override {
        return Note(std::string("description ") + text);
    }
    bool SetItemVisibility(UGCUpdateHandle_t, int32_t visibility) override {
        return Note("visibility " + std::to_string(visibility));
    }
    bool SetItemTags(UGCUpdateHandle_t, const SteamParamStringArray_t* tags) override {
        std::string line = "tags";
        // Brackets keep tags with spaces apart: the tags a and b c give "tags [a] [b c]", and an
        // empty list gives just "tags".
        for (int32_t i = 0; i < tags->count; ++i) line += std::string(" [") + tags->strings[i] + "]";
        return Note(line);
    }
    bool SetItemContent(UGCUpdateHandle_t, const char* folder) override {
        return Note(std::string("content ") + folder);
    }
    bool SetItemPreview(UGCUpdateHandle_t, const char* file) override { return Note(std::string("preview ") + file); }
    SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t, const char* note) override {
        Note(std::string("submit ") + note);
        return d_.NewCall("submit", [this](bool io) {
            SubmitItemUpdateResult_t answer{};
            answer.result = d_.callResultCode;
            d_.Deliver(current_, answer, io);
        });
    }
    // Reports the numbers the test has set, whichever update is asked about.
    int32_t GetItemUpdateProgress(UGCUpdateHandle_t, uint64_t* processed, uint64_t* total) override {
        *processed = d_.updateProcessed;
        *total = d_.updateTotal;
        return d_.updateStatus;
    }
    SteamAPICall_t SubscribeItem(PublishedFileId_t item) override {
        Note("subscribe " + std::to_string(item));
        return d_.NewCall("subscribe", [this, item](bool io) {
            // Echoes the item and leaves subscribed alone; a test that wants the list to change
            // edits it itself.
            RemoteStorageSubscribePublishedFileResult_t answer{d_.callResultCode, item};
            d_.Deliver(current_, answer, io);
        });
    }
    SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) override {
        Note("unsubscribe " + std::to_string(item));
        return d_.NewCall("unsubscribe", [this, item](bool io) {
            RemoteStorageUnsubscribePublishedFileResult_t answer{d_.callResultCode, item};
            d_.Deliver(current_, answer, io);
        });
    }
    uint32_t GetNumSubscribedItems() override { return static_cast<uint32_t>(d_.subscribed.size()); }
    uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t max) override {
        // Returns how many ids were written, which is less than GetNumSubscribedItems when the
        // array is short: 5 subscribed with room for 3 gives 3.
        const uint32_t n = std::min<uint32_t>(max, static_cast<uint32_t>(d_.subscribed.size()));
        std::copy_n(d_.subscribed.begin(), n, items);
        return n;
    }
    uint32_t GetItemState(PublishedFileId_t item) override {
        auto found = d_.items.find(item);
        return found == d_.items.end() ? 0 : found->second.state;
    }
    bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* size, char* folder, uint32_t folderSize,
                            uint32_t* stamp) override {
        auto found = d_.items.find(item);
        // An item can be known without being installed, and both cases fail with the outputs
        // untouched. The test must set installed for the size and folder to be seen.
        if (found == d_.items.end() || !found->second.installed) return false;
        *size = found->second.sizeOnDisk;
        CopyText(folder, folderSize, found->second.folder);
        *stamp = 0;
        return true;
    }
    bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* downloaded, uint64_t* total) override {
        auto found = d_.items.find(item);
        // Progress needs its own flag, so a known item can also be one with no download to report.
        if (found == d_.items.end() || !found->second.downloadInfo) return false;
        *downloaded = found->second.downloaded;
        *total = found->second.total;
        return true;
    }
    SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t maxAge) override {
        Note("details " + std::to_string(item) + " " + std::to_string(maxAge));
        return d_.NewCall("details", [this, item](bool io) {
            SteamUGCRequestUGCDetailsResult_t answer{};
            auto found = d_.items.find(item);
            if (found != d_.items.end()) answer.details = found->second.details;
            // Set after the copy, which would otherwise overwrite it. An unknown item thus answers
            // with blank details that still carry the requested id.
            answer.details.publishedFileId = item;
            d_.Deliver(current_, answer, io);
        });
    }
    UGCQueryHandle_t CreateQueryUserUGCRequest(AccountID_t account, int32_t list, int32_t matching, int32_t sort,
                                               AppId_t creator, AppId_t consumer, uint32_t page) override {
        // The arguments are written in the order of the parameter list. They do not shape the
        // results, which NewQuery takes from queryResults.
        Note("query_user " + std::to_string(account) + " " + std::to_string(list) + " " + std::to_string(matching) +
             " " + std::to_string(sort) + " " + std::to_string(creator) + " " + std::to_string(consumer) + " " +
             std::to_string(page));
        return NewQuery();
    }
    UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t type, int32_t matching, AppId_t creator, AppId_t consumer,
                                              uint32_t page) override {
        Note("query_all " + std::to_string(type) + " " + std::to_string(matching) + " " + std::to_string(creator) +
             " " + std::to_string(consumer) + " " + std::to_string(page));
        return NewQuery();
    }
    bool AddRequiredTag(UGCQueryHandle_t q, const char* tag) override {
        return QueryNote(q, std::string("required ") + tag);
    }
    bool AddExcludedTag(UGCQueryHandle_t q, const char* tag) override {
        return QueryNote(q, std::string("excluded ") + tag);
    }
    bool SetReturnLongDescription(UGCQueryHandle_t q, bool on) override {
        // to_string writes the flag as a number, so true becomes "long 1".
        return QueryNote(q, "long " + std::to_string(on));
    }
    bool SetReturnTotalOnly(UGCQueryHandle_t q, bool on) override {
        return QueryNote(q, "total_only " + std::to_string(on));
    }
    bool SetAllowCachedResponse(UGCQueryHandle_t q, uint32_t age) override {
        return QueryNote(q, "cached " + std::to_string(age));
    }
    bool SetCloudFileNameFilter(UGCQueryHandle_t q, const char* name) override {
        return QueryNote(q, std::string("filename ") + name);
    }
    bool SetMatchAnyTag(UGCQueryHandle_t q, bool on) override { return QueryNote(q, "any_tag " + std::to_string(on)); }
    bool SetSearchText(UGCQueryHandle_t q, const char* text) override {
        return QueryNote(q, std::string("search ") + text);
    }
    bool SetRankedByTrendDays(UGCQueryHandle_t q, uint32_t days) override {
        return QueryNote(q, "trend " + std::to_string(days));
    }
    SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) override {
        Note("send " + std::to_string(query));
        // An unknown handle starts no call and returns 0, though the attempt is already in
        // ugcCalls.
        if (!d_.queries.count(query)) return 0;
        return d_.NewCall("query", [this, query](bool io) {
            // Read when the answer runs, so a test can still change the query's result or its list
            // after it was sent.
            const SteamDouble::Query& q = d_.queries[query];
            SteamUGCQueryCompleted_t answer{};
            answer.handle = query;
            answer.result = q.result;
            answer.numResultsReturned = static_cast<uint32_t>(q.results.size());
            answer.totalMatchingResults = q.totalMatching;
            d_.Deliver(current_, answer, io);
        });
    }
    bool GetQueryUGCResult(UGCQueryHandle_t query, uint32_t index, SteamUGCDetails_t* details) override {
        auto found = d_.queries.find(query);
        // unreadableResults holds positions, not item ids, and applies across queries: with 1 in
        // it, the second result of a query cannot be read.
        if (found == d_.queries.end() || index >= found->second.results.size() || d_.unreadableResults.count(index))
            return false;
        const PublishedFileId_t item = found->second.results[index];
        auto known = d_.items.find(item);
        *details = known == d_.items.end() ? SteamUGCDetails_t{} : known->second.details;
        details->publishedFileId = item;
        return true;
    }
    bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) override {
        auto found = d_.queries.find(query);
        if (found == d_.queries.end()) return false;
        // Marked, not erased. The test can check the flag, and since NewQuery derives handles from
        // the size of the map, erasing could hand out the same handle twice.
        found->second.released = true;
        return true;
    }

    SteamAPICall_t current_ = 0;

private:
    // Returns true so that a setter can record its line and report success in one expression.
    bool Note(const std::string& line) {
        d_.ugcCalls.push_back(line);
        return true;
    }
    // The line is recorded even when the handle is unknown; the return value alone tells the two
    // cases apart.
    bool QueryNote(UGCQueryHandle_t query, const std::string& line) {
        Note(line);
        return d_.queries.count(query) != 0;
    }
    UGCQueryHandle_t NewQuery() {
        // The size is read before the insertion below, so the first query gets 0x300000000 and the
        // next 0x300000001.
        const UGCQueryHandle_t handle = 0x300000000ULL + d_.queries.size();
        // The total is 5 above the number of results: 3 results report 8 matches, so code that
        // mixes up the two counts gets a different number.
        d_.queries[handle] =
            SteamDouble::Query{d_.queryResults, static_cast<uint32_t>(d_.queryResults.size()) + 5, 1, false};
        return handle;
    }

    SteamDouble& d_;
};

// Owns one object for each interface the double plays and hands out pointers to these members,
// which therefore live as long as the double. The user and pipe arguments are ignored; the version
// string decides whether an interface is given.
class DoubleClient final : public ISteamClient {
public:
    explicit DoubleClient(SteamDouble& d);
    ISteamUser* GetISteamUser(HSteamUser, HSteamPipe, const char* v) override { return Give(v, &user); }
    ISteamFriends* GetISteamFriends(HSteamUser, HSteamPipe, const char* v) override { return Give(v, &friends); }
    ISteamUtils* GetISteamUtils(HSteamPipe, const char* v) override { return Give(v, &utils); }
    ISteamMatchmaking* GetISteamMatchmaking(HSteamUser, HSteamPipe, const char* v) override {
        return Opaque<ISteamMatchmaking>(v);
    }
    ISteamMatchmakingServers* GetISteamMatchmakingServers(HSteamUser, HSteamPipe, const char* v) override {
        return Opaque<ISteamMatchmakingServers>(v);
    }
    ISteamUserStats* GetISteamUserStats(HSteamUser, HSteamPipe, const char* v) override { return Give(v, &stats); }
    ISteamApps* GetISteamApps(HSteamUser, HSteamPipe, const char* v) override { return Give(v, &apps); }
    ISteamNetworking* GetISteamNetworking(HSteamUser, HSteamPipe, const char* v) override {
        return Opaque<ISteamNetworking>(v);
    }
    ISteamRemoteStorage* GetISteamRemoteStorage(HSteamUser, HSteamPipe, const char* v) override {
        return Give(v, &storage);
    }
    ISteamScreenshots* GetISteamScreenshots(HSteamUser, HSteamPipe, const char* v) override {
        return Give(v, &screenshots);
    }
    ISteamHTTP* GetISteamHTTP(HSteamUser, HSteamPipe, const char* v) override { return Opaque<ISteamHTTP>(v); }
    ISteamUnifiedMessages* GetISteamUnifiedMessages(HSteamUser, HSteamPipe, const char* v) override {
        return Opaque<ISteamUnifiedMessages>(v);
    }
    ISteamController* GetISteamController(HSteamUser, HSteamPipe, const char* v) override {
        return Opaque<ISteamController>(v);
    }
    ISteamUGC* GetISteamUGC(HSteamUser, HSteamPipe, const char* v) override { return Give(v, &ugc); }
    ISteamAppList* GetISteamAppList(HSteamUser, HSteamPipe, const char* v) override { return Opaque<ISteamAppList>(v); }
    ISteamMusic* GetISteamMusic(HSteamUser, HSteamPipe, const char* v) override { return Opaque<ISteamMusic>(v); }
    ISteamMusicRemote* GetISteamMusicRemote(HSteamUser, HSteamPipe, const char* v) override {
        return Opaque<ISteamMusicRemote>(v);
    }
    ISteamHTMLSurface* GetISteamHTMLSurface(HSteamUser, HSteamPipe, const char* v) override {
        return Opaque<ISteamHTMLSurface>(v);
    }
    ISteamInventory* GetISteamInventory(HSteamUser, HSteamPipe, const char* v) override {
        return Opaque<ISteamInventory>(v);
    }
    ISteamVideo* GetISteamVideo(HSteamUser, HSteamPipe, const char* v) override { return Opaque<ISteamVideo>(v); }
    void SetWarningMessageHook(SteamWarningHook hook) override {
        // Stored so that a test can see or call the hook the host installed.
        d_.warningHook = hook;
        d_.log.push_back("SetWarningMessageHook");
    }

    DoubleUser user;
    DoubleFriends friends;
    DoubleUtils utils;
    DoubleUserStats stats;
    DoubleApps apps;
    DoubleRemoteStorage storage;
    DoubleScreenshots screenshots;
    DoubleUGC ugc;

private:
    // Logs the request before deciding, so a refused interface shows up in the log too. A version
    // string in missingInterfaces makes the request return null, like a library that does not have
    // that version.
    template <typename T>
    T* Give(const char* version, T* object) {
        d_.log.push_back(std::string("interface ") + version);
        return d_.missingInterfaces.count(version) ? nullptr : object;
    }
    // Interfaces the runner keeps but never calls: any non-null address of ours serves.
    template <typename T>
    T* Opaque(const char* version) {
        // These interfaces share one address, which must not be dereferenced. Going through Give
        // keeps the logging and missingInterfaces working for them as well.
        return reinterpret_cast<T*>(Give(version, &opaque_));
    }

    SteamDouble& d_;
    char opaque_ = 0;
};

// The interfaces get the parameter d, not d_: members are initialised in the order of declaration,
// and d_ is declared after them.
DoubleClient::DoubleClient(SteamDouble& d)
    : user(d), friends(d), utils(d), stats(d), apps(d), storage(d), screenshots(d), ugc(d), d_(d) {}

// Defined here so that the concrete interface classes stay out of the header. It is built while
// the double itself is still under construction, so the constructors may keep the reference but
// must not read the double's fields.
struct SteamDouble::Parts {
    explicit Parts(SteamDouble& d) : client(d) {}
    DoubleClient client;
};

// ---- Entry points ----------------------------------------------------------------------------------

namespace {

// Both init entries answer from initSafe; the log line tells which of them the host called.
bool EntryInit() {
    g_double->log.push_back("SteamAPI_Init");
    return g_double->initSafe;
}
bool EntryInitSafe() {
    g_double->log.push_back("SteamAPI_InitSafe");
    return g_double->initSafe;
}
// Leaves no log line of its own; the interface requests that follow are logged by Give.
ISteamClient* EntryClient() { return &g_double->parts->client; }
void EntryRunCallbacks() { g_double->RunCallbacks(); }
void EntryShutdown() {
    // A shutdown that comes after the double has gone does nothing.
    if (g_double) g_double->log.push_back("SteamAPI_Shutdown");
}
// The user and pipe numbers are fixed and serve just to be passed back to DoubleClient, which
// ignores them.
HSteamUser EntryUser() { return 1; }
HSteamPipe EntryPipe() { return 2; }
// The runner may let go of its callbacks after a test's double is gone.
void EntryRegisterCallback(CCallbackBase* callback, int32_t id) {
    if (!g_double) return;
    callback->callbackFlags |= CCallbackBase::kFlagRegistered;
    callback->callbackId = id;
    // RunCallbacks matches broadcasts against this map. Registering the same callback again
    // replaces its id.
    g_double->callbacks[callback] = id;
}
void EntryUnregisterCallback(CCallbackBase* callback) {
    if (!g_double) return;
    // Clears just the registered bit and keeps the other flags; the cast is needed because ~ works
    // on an int.
    callback->callbackFlags &= static_cast<uint8_t>(~CCallbackBase::kFlagRegistered);
    g_double->callbacks.erase(callback);
}
void EntryRegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    if (!g_double) return;
    // Has to happen before the call is answered: DeliverResult drops a result for which no
    // callback is registered.
    g_double->callResults.emplace(call, callback);
}
void EntryUnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    if (!g_double) return;
    // Removes just the pairing of this callback with this call, so another callback waiting for
    // the same call stays. The loop ends right after the erase, which makes the iterator invalid.
    auto range = g_double->callResults.equal_range(call);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == callback) {
            g_double->callResults.erase(it);
            return;
        }
    }
}

struct NamedEntry {
    const char* name;
    void* entry;
};

void* FindEntry(const char* name) {
    static const NamedEntry kEntries[] = {
        {"SteamAPI_Init", reinterpret_cast<void*>(EntryInit)},
        {"SteamAPI_InitSafe", reinterpret_cast<void*>(EntryInitSafe)},
        {"SteamClient", reinterpret_cast<void*>(EntryClient)},
        {"SteamAPI_RunCallbacks", reinterpret_cast<void*>(EntryRunCallbacks)},
        {"SteamAPI_Shutdown", reinterpret_cast<void*>(EntryShutdown)},
        {"SteamAPI_GetHSteamUser", reinterpret_cast<void*>(EntryUser)},
        {"SteamAPI_GetHSteamPipe", reinterpret_cast<void*>(EntryPipe)},
        {"SteamAPI_RegisterCallback", reinterpret_cast<void*>(EntryRegisterCallback)},
        {"SteamAPI_UnregisterCallback", reinterpret_cast<void*>(EntryUnregisterCallback)},
        {"SteamAPI_RegisterCallResult", reinterpret_cast<void*>(EntryRegisterCallResult)},
        {"SteamAPI_UnregisterCallResult", reinterpret_cast<void*>(EntryUnregisterCallResult)},
    };
    // A name in missingEntries is refused before the table is searched, which lets a test play a
    // library that lacks that entry point. Without a double no name is found.
    if (!g_double || g_double->missingEntries.count(name)) return nullptr;
    for (const NamedEntry& entry : kEntries) {
        if (std::strcmp(entry.name, name) == 0) return entry.entry;
    }
    return nullptr;
}

// HostSteam_UseLibrary keeps the pointer, not a copy, so this object has to have static lifetime.
const HostSteamLibrary kLibrary = {.find = FindEntry};

}  // namespace

// ---- The double ------------------------------------------------------------------------------------

SteamDouble::SteamDouble() : parts(new Parts(*this)) {
    // Set before the library is switched, so a lookup finds the double in place.
    // HostSteam_UseLibrary also drops the load state, so the host has to load the library after
    // the double is made.
    g_double = this;
    HostSteam_UseLibrary(&kLibrary);
}

SteamDouble::~SteamDouble() {
    // Takes the library out of use first, then clears g_double so that late unregister and
    // shutdown calls do nothing, and only then frees the interfaces.
    HostSteam_UseLibrary(nullptr);
    g_double = nullptr;
    delete parts;
}

SteamLeaderboard_t SteamDouble::BoardHandle(const std::string& name) const {
    // The first board with the name wins: the board at index 2 gives 1002. A result of 0 means no
    // such board.
    for (size_t i = 0; i < boards.size(); ++i) {
        if (boards[i].name == name) return 1000 + i;
    }
    return 0;
}

SteamAPICall_t SteamDouble::NewCall(const std::string& kind, std::function<void(bool)> answer) {
    // Numbers are handed out in rising order, and the answer waits in pending under its number and
    // kind. The kind is what PendingOf counts and what ioFailures is keyed by.
    const SteamAPICall_t call = nextCall_++;
    pending.push_back({call, kind, std::move(answer)});
    return call;
}

int32_t SteamDouble::PendingOf(const std::string& kind) const {
    return static_cast<int32_t>(
        std::count_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.kind == kind; }));
}

void SteamDouble::Answer(SteamAPICall_t call, bool ioFailure) {
    auto found = std::find_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.call == call; });
    // A number that is unknown or already answered is ignored, so a call is answered at most once.
    if (found == pending.end()) return;
    // Moved out and erased before it runs, because the callback may start new calls, and adding
    // those to pending would invalidate the iterator.
    Pending answered = std::move(*found);
    pending.erase(found);
    DoubleClient& c = parts->client;
    // Set in the three classes whose answers read it, since it is not known here which of them
    // made the call.
    c.stats.current_ = c.storage.current_ = c.ugc.current_ = call;
    answered.answer(ioFailure);
}

void SteamDouble::DeliverResult(SteamAPICall_t call, void* parameter, bool ioFailure) {
    auto found = callResults.find(call);
    if (found == callResults.end()) return;
    // The pointer is taken before the erase, and the erase comes before Run, so the callback is
    // free to register for another call or unregister itself while it runs.
    CCallbackBase* callback = found->second;
    // The library forgets a call result once it has delivered it.
    callResults.erase(found);
    callback->Run(parameter, ioFailure, call);
}

void SteamDouble::QueueBroadcast(int32_t id, const void* data, size_t size) {
    // The bytes are copied, so the caller's struct may go as soon as this returns.
    const auto* bytes = static_cast<const uint8_t*>(data);
    broadcasts_.push_back({id, std::vector<uint8_t>(bytes, bytes + size)});
}

void SteamDouble::RunCallbacks() {
    ++runCallbacksCalls;
    std::vector<Queued> broadcasts;
    // Broadcasts queued by a callback during this run land in the emptied member and wait for the
    // next run.
    broadcasts.swap(broadcasts_);
    for (Queued& queued : broadcasts) {
        // Collected first because a callback may register or unregister others while it runs,
        // which would disturb a loop over the map itself.
        std::vector<CCallbackBase*> listeners;
        for (const auto& [callback, id] : callbacks) {
            if (id == queued.id) listeners.push_back(callback);
        }
        for (CCallbackBase* callback : listeners) {
            // Checked again, since an earlier listener may have unregistered this one and the
            // object may be gone.
            if (callbacks.count(callback)) callback->Run(queued.bytes.data());
        }
    }
    // With autoAnswer off, calls stay pending until the test answers them itself, in the order it
    // chooses.
    if (!autoAnswer) return;
    // The numbers are noted first, so a call started by one of these answers waits for the next
    // run and cannot keep this loop going.
    std::vector<SteamAPICall_t> calls;
    for (const Pending& p : pending) calls.push_back(p.call);
    for (SteamAPICall_t call : calls) {
        auto found = std::find_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.call == call; });
        // An earlier callback may have had this call answered already.
        if (found == pending.end()) continue;
        bool io = false;
        auto failing = ioFailures.find(found->kind);
        // The number is how many more calls of that kind are to fail: 2 for "find" fails the next
        // two finds, and the third succeeds. Calls answered directly through Answer do not use it
        // up.
        if (failing != ioFailures.end() && failing->second > 0) {
            --failing->second;
            io = true;
        }
        Answer(call, io);
    }
}
