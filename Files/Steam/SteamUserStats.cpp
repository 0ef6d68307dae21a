/*
 * Keeps the game's statistics and leaderboard calls in step with a client that answers later.
 * Setters change the client's values and mark g_stats dirty; the tick gathers such changes into
 * one store, and callbacks report how it went. A leaderboard call first goes through the name
 * table: a found board is used at once, otherwise the call waits in the queue until
 * CLeaderboardFindHandler has an answer and flushes or fails it. Leaderboard handlers live on the
 * heap and delete themselves once answered. Steam_UserStats_Init must run before the statistics
 * can become ready.
 */
#include "Files/Steam/SteamUserStats.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Steam/SteamCallbacks.h"
#include "Files/Steam/SteamEvents.h"
#include "Files/Support/Support_Base64.h"

namespace {

// The most detail bytes one score can carry: 64 values of 4 bytes, so 256.
constexpr int32_t kDetailBytes = kLeaderboardMaxDetails * 4;
constexpr int32_t kTableGrowth = 64;
constexpr int32_t kUploadKeepBest = 1;
constexpr int32_t kUploadForceUpdate = 2;

// Names are kept whole; look-ups compare, and console lines print, their first 128 bytes.
bool SameName(const std::string& a, const std::string& b) {
    // Both sides are cut to 128 bytes, so two names that differ only from byte 129 on count as the
    // same board.
    return a.compare(0, kLeaderboardNameBytes, b, 0, kLeaderboardNameBytes) == 0;
}
int NameWidth(const std::string& name) { return static_cast<int>(std::min(name.size(), kLeaderboardNameBytes)); }

// A new record has neither flag set, and its handle means nothing until found is true.
// Steam_CreateLeaderboard alone sets lookingUp; a plain look-up does not.
struct LeaderboardRecord {
    SteamLeaderboard_t handle = 0;
    std::string name;
    bool found = false;
    bool lookingUp = false;
};

enum class QueuedKind { Upload, Download };

// One call waiting for its board. Uploads use score, postId, uploadMethod and details; downloads
// use dataRequest, the range and requestId. The other fields keep their defaults.
struct QueuedRequest {
    std::string name;
    QueuedKind kind;
    int32_t dataRequest = 0;
    int32_t score = 0;
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
    int32_t requestId = -1;  // the download's asynchronous request
    int32_t postId = 0;
    int32_t uploadMethod = kUploadKeepBest;
    std::vector<int32_t> details;
};

// The record of a download's asynchronous request.
struct DownloadRequest {
    // Belongs to the asynchronous queue; its user pointer leads back to this record.
    AsyncRequest* request = nullptr;
    int32_t resultCode = 0;  // below 0: failed
    LeaderboardDownload result;
};

class UserStatCallbacks;

// Steam_UserStats_Init resets the flags and the board table but leaves the queue, the downloads
// and nextPostId as they are; SteamUserStats_Reset puts everything back.
struct StatsState {
    bool ready = false;
    bool dirty = false;
    // True from an accepted StoreStats call until its answer arrives, which keeps a second store
    // from starting meanwhile.
    bool storeInFlight = false;
    std::vector<LeaderboardRecord> boards;
    std::list<QueuedRequest> queue;  // newest first
    int32_t nextPostId = 1;
    UserStatCallbacks* callbacks = nullptr;
    std::map<int32_t, DownloadRequest*> downloads;  // by request id, while their records live
};

StatsState g_stats;

// Constructing the object registers its three callbacks and destroying it removes them, so the
// lifetime of g_stats.callbacks decides when these events are heard.
class UserStatCallbacks {
public:
    UserStatCallbacks()
        : stored_(this, &UserStatCallbacks::OnUserStatsStored),
          achievementStored_(this, &UserStatCallbacks::OnAchievementStored),
          received_(this, &UserStatCallbacks::OnUserStatsReceived) {}

    void OnUserStatsReceived(UserStatsReceived_t* p) {
        // Steam can deliver these events for another game as well, so each handler checks the id
        // first.
        if (p->gameId != Steam_AppId()) return;
        if (p->result == kSteamResultOK) {
            DebugConsole->Output("Received stats and achievements from Steam\n");
            // The only place that turns ready on; until then the setters and getters do not reach
            // the client.
            g_stats.ready = true;
        } else {
            DebugConsole->Output("RequestStats - failed: %d\n", p->result);
        }
    }
    void OnUserStatsStored(UserStatsStored_t* p) {
        if (p->gameId != Steam_AppId()) return;
        if (p->result == kSteamResultOK) {
            DebugConsole->Output("StoreStats - success\n");
        } else if (p->result == 8) {
            DebugConsole->Output("StoreStats - some failed to validate\n");
        } else {
            DebugConsole->Output("Error storing stats\n");
        }
        // Cleared for failures too, since otherwise one failed store would block all later ones.
        g_stats.storeInFlight = false;
    }
    void OnAchievementStored(UserAchievementStored_t* p) {
        if (p->gameId == Steam_AppId()) DebugConsole->Output("achievement store SUCCESS\n");
    }

private:
    CCallback<UserStatCallbacks, UserStatsStored_t> stored_;
    CCallback<UserStatCallbacks, UserAchievementStored_t> achievementStored_;
    CCallback<UserStatCallbacks, UserStatsReceived_t> received_;
};

// The pointer must not be kept across AppendBoard or RemoveBoard, both of which can move records.
LeaderboardRecord* FindBoard(const std::string& name) {
    for (LeaderboardRecord& record : g_stats.boards) {
        if (SameName(record.name, name)) return &record;
    }
    return nullptr;
}

// Grows a full table by 64 slots, for example from 64 to 128. The returned reference is good until
// the next change to the table.
LeaderboardRecord& AppendBoard(const std::string& name) {
    std::vector<LeaderboardRecord>& boards = g_stats.boards;
    if (boards.size() == boards.capacity()) boards.reserve(boards.capacity() + kTableGrowth);
    boards.push_back(LeaderboardRecord{0, name, false, false});
    return boards.back();
}

void RemoveBoard(const std::string& name) {
    std::vector<LeaderboardRecord>& boards = g_stats.boards;
    for (size_t i = 0; i < boards.size(); ++i) {
        if (!SameName(boards[i].name, name)) continue;
        boards[i] = std::move(boards.back());
        boards.pop_back();
        return;
    }
}

void FlushLeaderboardQueue();
void FailLeaderboardQueue(const std::string& name);

// Looks up one board and settles the requests waiting for it. It holds its own copy of the name
// and finds the record again on each answer, because the table may have changed meanwhile. It must
// be on the heap, as it ends with delete this.
class CLeaderboardFindHandler final : public SteamCallHandler {
public:
    CLeaderboardFindHandler(std::string name, bool create, int32_t sort, int32_t display)
        : name_(std::move(name)), create_(create), sort_(sort), display_(display) {}

    SteamAPICall_t Start() {
        ISteamUserStats* stats = Steam_UserStats();
        if (!stats) return 0;
        return create_ ? stats->FindOrCreateLeaderboard(name_.c_str(), sort_, display_)
                       : stats->FindLeaderboard(name_.c_str());
    }

    void OnFindLeaderboard(LeaderboardFindResult_t* p, bool ioFailure) {
        const int width = NameWidth(name_);
        LeaderboardRecord* record = FindBoard(name_);
        if (!record) {
            DebugConsole->Output("ERROR: failed to find entry for leaderboard: %.*s\n", width, name_.c_str());
            delete this;
            return;
        }
        if (ioFailure) {
            DebugConsole->Output("IO Error finding leaderboard \"%.*s\" - retrying\n", width, name_.c_str());
            // An IO error says nothing about the board, so the same handler asks again and lives
            // on for the next answer.
            const SteamAPICall_t call = Start();
            if (call) {
                result.Set(call, this, &CLeaderboardFindHandler::OnFindLeaderboard);
            } else {
                delete this;
            }
            return;
        }
        if (p->leaderboardFound) {
            DebugConsole->Output("found leaderboard: %.*s\n", width, name_.c_str());
            // The record must be complete before the flush, which sends only requests whose board
            // is found and reads the handle from the table.
            record->found = true;
            record->lookingUp = false;
            record->handle = p->leaderboard;
            FlushLeaderboardQueue();
        } else {
            DebugConsole->Output("Failed to find leaderboard \"%.*s\"\n", width, name_.c_str());
            FailLeaderboardQueue(name_);
            // With the record gone, the next call naming this board starts a fresh look-up instead
            // of waiting for an answer that has already come.
            RemoveBoard(name_);
        }
        delete this;
    }

    CCallResult<CLeaderboardFindHandler, LeaderboardFindResult_t> result;

private:
    std::string name_;
    bool create_;
    int32_t sort_;
    int32_t display_;
};

// Turns the answer to an upload into an event carrying the post id that Steam_UploadScore
// returned, so the game can match the two. The event is posted for failures too, with success
// false.
class CLeaderboardUploadHandler final : public SteamCallHandler {
public:
    explicit CLeaderboardUploadHandler(int32_t postId) : postId_(postId) {}

    void OnScoreUploaded(LeaderboardScoreUploaded_t* p, bool ioFailure) {
        ISteamUserStats* stats = Steam_UserStats();
        const char* name = stats ? stats->GetLeaderboardName(p->leaderboard) : "";
        bool success = false;
        bool updated = false;
        if (ioFailure) {
            DebugConsole->Output("IO Error uploading score %d to \"%s\"\n", p->score, name);
        } else if (p->success) {
            DebugConsole->Output(p->scoreChanged ? "uploaded score %d to lb %s - score was updated\n"
                                                 : "uploaded score %d to lb %s - score was not updated\n",
                                 p->score, name);
            success = true;
            // A score can be accepted without replacing the stored one, so success may be true
            // while updated is false.
            updated = p->scoreChanged != 0;
        } else {
            DebugConsole->Output("Failed to upload score %d to \"%s\"\n", p->score, name);
        }
        SteamEventMap event("leaderboard_upload");
        event.Text("lb_name", name);
        event.Flag("success", success);
        event.Flag("updated", updated);
        event.Real("post_id", postId_);
        event.Real("score", p->score);
        event.Post();
        delete this;
    }

    CCallResult<CLeaderboardUploadHandler, LeaderboardScoreUploaded_t> result;

private:
    int32_t postId_;
};

// Copies the client's answer into the DownloadRequest and completes its asynchronous request. It
// holds the id, not a pointer, because DownloadCleanup may free the record before the answer
// comes.
class CLeaderboardDownloadHandler final : public SteamCallHandler {
public:
    explicit CLeaderboardDownloadHandler(int32_t requestId) : requestId_(requestId) {}

    void OnScoresDownloaded(LeaderboardScoresDownloaded_t* p, bool ioFailure) {
        auto found = g_stats.downloads.find(requestId_);
        if (found == g_stats.downloads.end()) {
            DebugConsole->Output("ERROR: failed to identify context for leaderboard download result\n");
            delete this;
            return;
        }
        DownloadRequest* download = found->second;
        if (ioFailure) {
            download->resultCode = -1;
            DebugConsole->Output("Download leaderboard scores: IO Failure\n");
        } else {
            download->resultCode = 1;
            LeaderboardDownload& r = download->result;
            ISteamUserStats* stats = Steam_UserStats();
            // Bounds the count to the fixed arrays: an answer of 250 entries is cut to 100, a
            // negative one becomes 0.
            r.count = std::clamp(p->entryCount, 0, kLeaderboardMaxEntries);
            r.leaderboard = p->leaderboard;
            r.name = stats ? stats->GetLeaderboardName(p->leaderboard) : "";
            if (r.name.size() > kLeaderboardNameBytes) r.name.resize(kLeaderboardNameBytes);
            DebugConsole->Output("got scores for lb:%s %d entries\n", r.name.c_str(), r.count);
            for (int32_t i = 0; i < r.count && stats; ++i) {
                stats->GetDownloadedLeaderboardEntry(p->entries, i, &r.entries[i], r.details[i].values,
                                                     kLeaderboardMaxDetails);
                // The entry's own number of details is held to the 64 that values has room for,
                // since the text builder loops up to this count.
                r.details[i].count = std::clamp(r.entries[i].details, 0, kLeaderboardMaxDetails);
            }
        }
        // Comes last, because DownloadComplete builds its event from the result filled in above.
        download->request->status = kAsyncStatusComplete;
        delete this;
    }

    CCallResult<CLeaderboardDownloadHandler, LeaderboardScoresDownloaded_t> result;

private:
    int32_t requestId_;
};

// Starts a look-up of a board not in the table; its record waits, not found.
void StartLookup(const std::string& name, bool create, int32_t sort, int32_t display) {
    auto* handler = new CLeaderboardFindHandler(name, create, sort, display);
    Steam_Bind(handler, handler->result, handler->Start(), &CLeaderboardFindHandler::OnFindLeaderboard);
}

// (known, handle): a board not yet in the table starts its look-up.
bool LeaderboardLookup(const std::string& name, SteamLeaderboard_t* handle) {
    // A record not yet found is taken to mean that a look-up is under way: no second one starts,
    // and the caller must queue its request.
    if (LeaderboardRecord* record = FindBoard(name)) {
        if (!record->found) return false;
        *handle = record->handle;
        return true;
    }
    // The record goes in before the look-up starts, since OnFindLeaderboard gives up when it finds
    // none.
    AppendBoard(name);
    StartLookup(name, false, 0, 0);
    return false;
}

// Unlike LeaderboardLookup this never starts a look-up, so the flush can test each waiting name
// without changing the table.
bool LeaderboardIsFound(const std::string& name) {
    const LeaderboardRecord* record = FindBoard(name);
    return record && record->found;
}

// Expects the handle of a found board. Details go as a pointer and a count of 32-bit values, null
// and 0 when there are none.
void SendUpload(SteamLeaderboard_t handle, int32_t method, int32_t score, const std::vector<int32_t>& details,
                int32_t postId) {
    ISteamUserStats* stats = Steam_UserStats();
    if (!stats) return;
    auto* handler = new CLeaderboardUploadHandler(postId);
    const SteamAPICall_t call = stats->UploadLeaderboardScore(
        handle, method, score, details.empty() ? nullptr : details.data(), static_cast<int32_t>(details.size()));
    Steam_Bind(handler, handler->result, call, &CLeaderboardUploadHandler::OnScoreUploaded);
}

void SendDownload(SteamLeaderboard_t handle, int32_t dataRequest, int32_t start, int32_t end, int32_t requestId) {
    ISteamUserStats* stats = Steam_UserStats();
    if (!stats) return;
    auto* handler = new CLeaderboardDownloadHandler(requestId);
    const SteamAPICall_t call = stats->DownloadLeaderboardEntries(handle, dataRequest, start, end);
    Steam_Bind(handler, handler->result, call, &CLeaderboardDownloadHandler::OnScoresDownloaded);
}

void SendQueuedLeaderboardRequest(const QueuedRequest& request, SteamLeaderboard_t handle) {
    ISteamUserStats* stats = Steam_UserStats();
    const char* name = stats ? stats->GetLeaderboardName(handle) : "";
    if (request.kind == QueuedKind::Upload) {
        DebugConsole->Output("Sending queued LB post: %s, %d \n", name, request.score);
        SendUpload(handle, request.uploadMethod, request.score, request.details, request.postId);
    } else {
        DebugConsole->Output("Sending queued LB get: %s, %d, %d, %d, %d \n", name, request.requestId,
                             request.dataRequest, request.rangeStart, request.rangeEnd);
        SendDownload(handle, request.dataRequest, request.rangeStart, request.rangeEnd, request.requestId);
    }
}

// Walks the whole queue, not just the requests of the board found last. New requests are pushed at
// the front, so of two waiting scores, 10 and then 20, the 20 goes out first.
void FlushLeaderboardQueue() {
    for (auto it = g_stats.queue.begin(); it != g_stats.queue.end();) {
        if (!LeaderboardIsFound(it->name)) {
            ++it;
            continue;
        }
        // Moved out before the erase, so the request stays usable while it is sent.
        const QueuedRequest request = std::move(*it);
        it = g_stats.queue.erase(it);
        SendQueuedLeaderboardRequest(request, FindBoard(request.name)->handle);
    }
}

// Drops the requests for a board that was not found. A waiting download is completed with result
// code -1, so that the game gets a failure event; an upload only leaves the queue.
void FailLeaderboardQueue(const std::string& name) {
    for (auto it = g_stats.queue.begin(); it != g_stats.queue.end();) {
        if (!SameName(it->name, name)) {
            ++it;
            continue;
        }
        if (it->kind == QueuedKind::Download) {
            auto found = g_stats.downloads.find(it->requestId);
            if (found != g_stats.downloads.end()) {
                found->second->resultCode = -1;
                found->second->request->status = kAsyncStatusComplete;
            }
        }
        it = g_stats.queue.erase(it);
    }
}

// Builds the answer from the record. A failure sets the same keys, with status -1 and zeros, so a
// reader finds each of them either way. Release hands the map over through the map parameter.
int32_t DownloadComplete(AsyncRequest* request, void* user, int32_t* map) {
    const auto* download = static_cast<DownloadRequest*>(user);
    SteamEventMap event("leaderboard_download");
    event.Real("id", request->id);
    if (download->resultCode < 0) {
        event.Real("status", -1);
        event.Real("lb_name", 0);
        event.Real("num_entries", 0);
        event.Real("entries", 0);
    } else {
        event.Real("status", 0);
        event.Text("lb_name", download->result.name.c_str());
        event.Real("num_entries", download->result.count);
        event.Text("entries", Steam_LeaderboardEntriesText(download->result).c_str());
    }
    *map = event.Release();
    return kSteamAsyncEvent;
}

// The one place that frees a record. It also drops the id from the map, so an answer arriving
// later finds nothing instead of a dangling pointer.
void DownloadCleanup(AsyncRequest* request) {
    auto* download = static_cast<DownloadRequest*>(request->user);
    g_stats.downloads.erase(request->id);
    delete download;
}

// Callers test this first and rely on && or an early return to skip the client call, as
// Steam_UserStats() may be null.
bool Ready() { return Steam_UserStats() && g_stats.ready; }

bool MarkDirtyWhen(bool changed) {
    if (changed) g_stats.dirty = true;
    return changed;
}

}  // namespace

void Steam_UserStats_Init() {
    // An earlier set is removed first, otherwise a second start-up would leave both registered.
    delete g_stats.callbacks;
    g_stats.callbacks = new UserStatCallbacks();
    g_stats.boards.clear();
    g_stats.boards.reserve(kTableGrowth);
    g_stats.ready = false;
    g_stats.dirty = false;
    g_stats.storeInFlight = false;
    // Sent once the callbacks exist; the answer comes to OnUserStatsReceived, which sets ready.
    if (ISteamUserStats* stats = Steam_UserStats()) stats->RequestCurrentStats();
}

void Steam_UserStats_Shutdown() {
    delete g_stats.callbacks;
    g_stats.callbacks = nullptr;
    g_stats.boards = {};
    // Queued requests go; their asynchronous requests stay in the queue as they are.
    g_stats.queue.clear();
}

// Has at most one store in flight. Five accepted setter calls between two ticks give one
// StoreStats, and changes made during a store wait until it is answered.
void Steam_UserStats_Tick() {
    ISteamUserStats* stats = Steam_UserStats();
    if (!stats || !g_stats.ready || !g_stats.dirty || g_stats.storeInFlight) return;
    DebugConsole->Output("StoreStats called\n");
    if (stats->StoreStats()) {
        // Cleared when the store is sent, not when it is answered, so a change made in between
        // sets it again and is not lost. If the client refuses the call, dirty stays set and the
        // next tick tries again.
        g_stats.dirty = false;
        g_stats.storeInFlight = true;
    }
}

bool Steam_StatsReady() { return g_stats.ready; }

bool Steam_SetAchievement(const char* name) {
    return Ready() && MarkDirtyWhen(Steam_UserStats()->SetAchievement(name));
}
bool Steam_ClearAchievement(const char* name) {
    return Ready() && MarkDirtyWhen(Steam_UserStats()->ClearAchievement(name));
}
bool Steam_SetStatInt(const char* name, int32_t value) {
    return Ready() && MarkDirtyWhen(Steam_UserStats()->SetStat(name, value));
}
bool Steam_SetStatFloat(const char* name, float value) {
    return Ready() && MarkDirtyWhen(Steam_UserStats()->SetStat(name, value));
}
bool Steam_SetStatAvgRate(const char* name, float count, double length) {
    return Ready() && MarkDirtyWhen(Steam_UserStats()->UpdateAvgRateStat(name, count, length));
}

double Steam_GetAchievement(const char* name) {
    bool achieved = false;
    // Two things must hold for 1: the client's call succeeds and the achievement is unlocked.
    return Ready() && Steam_UserStats()->GetAchievement(name, &achieved) && achieved ? 1.0 : 0.0;
}
double Steam_GetStatInt(const char* name) {
    int32_t value = 0;
    return Ready() && Steam_UserStats()->GetStat(name, &value) ? value : 0.0;
}
double Steam_GetStatFloat(const char* name) {
    float value = 0;
    return Ready() && Steam_UserStats()->GetStat(name, &value) ? value : 0.0;
}

void Steam_ResetAllStats(bool achievementsToo) {
    if (!Ready()) return;
    Steam_UserStats()->ResetAllStats(achievementsToo);
    g_stats.dirty = true;
}

int32_t Steam_CreateLeaderboard(const char* name, int32_t sort, int32_t display) {
    if (!Steam_LoggedOn()) {
        DebugConsole->Output("Create leaderboard failed: must be logged on\n");
        return 0;
    }
    const std::string board = name ? name : "";
    LeaderboardRecord* record = FindBoard(board);
    // A plain look-up under way has neither flag set, so it does not stop a create; only a found
    // board or an earlier create does.
    if (record && (record->found || record->lookingUp)) return 1;
    if (!record) record = &AppendBoard(board);
    record->lookingUp = true;
    StartLookup(board, true, sort, display);
    return 1;
}

int32_t Steam_UploadScore(const char* name, int32_t score, int32_t bufferIndex, bool forceUpdate) {
    if (!Steam_LoggedOn()) {
        DebugConsole->Output("Upload score failed: must be logged on\n");
        return -1;
    }
    std::vector<int32_t> details;
    if (bufferIndex >= 0) {
        IBuffer* buffer = Buffer_Get(bufferIndex);
        if (!buffer) {
            DebugConsole->Output("buffer index %d does not exist - no data will be uploaded\n", bufferIndex);
        } else if (int32_t bytes = buffer->m_Position; bytes >= 1) {
            // m_Position counts the written bytes, and at 0 there are no details. A position of
            // 300 is cut to 256, which gives 64 values.
            if (bytes > kDetailBytes) {
                DebugConsole->Output(
                    "steam_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n",
                    bytes);
                bytes = kDetailBytes;
            }
            // The written bytes may lie past the block's end in a buffer that wrapped: copy within it.
            const int32_t available = std::clamp(buffer->m_Size, 0, bytes);
            // Zeroed, so that bytes the block does not hold and the padding of the last value go
            // out as 0.
            uint8_t area[kDetailBytes] = {};
            if (buffer->m_pData) std::memcpy(area, buffer->m_pData, static_cast<size_t>(available));
            // Rounds up to whole values: 10 bytes become 3 values, the last with two bytes of data
            // and two zeros.
            details.resize(static_cast<size_t>((bytes + 3) / 4));
            std::memcpy(details.data(), area, details.size() * 4);
        }
    }
    const int32_t method = forceUpdate ? kUploadForceUpdate : kUploadKeepBest;
    const std::string board = name ? name : "";
    // Taken for sent and queued uploads alike, so the caller has its id before the board is known.
    const int32_t postId = g_stats.nextPostId++;
    SteamLeaderboard_t handle = 0;
    if (LeaderboardLookup(board, &handle)) {
        SendUpload(handle, method, score, details, postId);
    } else {
        QueuedRequest request{.name = board,
                              .kind = QueuedKind::Upload,
                              .score = score,
                              .postId = postId,
                              .uploadMethod = method,
                              .details = std::move(details)};
        g_stats.queue.push_front(std::move(request));
    }
    return postId;
}

int32_t Steam_DownloadScores(const char* name, int32_t dataRequest, int32_t start, int32_t end) {
    if (!Steam_LoggedOn()) {
        DebugConsole->Output("Download scores failed: must be logged on\n");
        return -1;
    }
    auto* download = new DownloadRequest();
    // The record becomes the request's user pointer, and DownloadCleanup frees it. It enters the
    // map before anything is sent or queued, because the handler and FailLeaderboardQueue find it
    // by id.
    download->request = Async_CreateRequest(DownloadComplete, DownloadCleanup, download, false);
    const int32_t id = download->request->id;
    g_stats.downloads[id] = download;
    const std::string board = name ? name : "";
    SteamLeaderboard_t handle = 0;
    if (LeaderboardLookup(board, &handle)) {
        SendDownload(handle, dataRequest, start, end, id);
    } else {
        QueuedRequest request{.name = board,
                              .kind = QueuedKind::Download,
                              .dataRequest = dataRequest,
                              .rangeStart = start,
                              .rangeEnd = end,
                              .requestId = id,
                              .details = {}};
        g_stats.queue.push_front(std::move(request));
    }
    return id;
}

std::string Steam_LeaderboardEntriesText(const LeaderboardDownload& download) {
    std::string text = "{\n\"entries\": [\n";
    ISteamFriends* friends = Steam_Friends();
    std::vector<char> data(Base64_EncodedSize(kDetailBytes));
    for (int32_t i = 0; i < download.count; ++i) {
        const LeaderboardEntry_t& entry = download.entries[i];
        const std::string name = Steam_EscapeName(friends ? friends->GetFriendPersonaName(entry.steamIdUser) : "");
        text += "{ \"name\":\"" + name + "\" , \"score\":" + std::to_string(entry.score) +
                " , \"rank\":" + std::to_string(entry.globalRank);
        const int32_t count = download.details[i].count;
        if (count >= 1) {
            uint8_t bytes[kDetailBytes];
            for (int32_t v = 0; v < count; ++v) {
                const uint32_t word = static_cast<uint32_t>(download.details[i].values[v]);
                // Lowest byte first, whatever the machine's order: the value 1 becomes 01 00 00
                // 00, in Base64 "AQAAAA==".
                for (int b = 0; b < 4; ++b) bytes[v * 4 + b] = static_cast<uint8_t>(word >> (8 * b));
            }
            Base64_Encode(bytes, static_cast<size_t>(count) * 4, data.data());
            text += std::string(", \"data\":\"") + data.data() + "\"";
        }
        text += " }";
        text += i + 1 < download.count ? ",\n" : "\n";
    }
    text += "]}";
    return text;
}

void SteamUserStats_Reset() {
    // Deleted by hand, since the assignment below only overwrites the pointer and would leave the
    // callbacks registered.
    delete g_stats.callbacks;
    g_stats.callbacks = nullptr;
    // Download records belong to their asynchronous requests, which the queue's reset frees.
    g_stats = StatsState{};
}
