/*
 * Carries Workshop requests from script to the Steam client and turns the answers into Steam
 * events. An asynchronous request takes an id, starts the client call and binds a handler made for
 * it; the script gets the id at once, and the handler later posts an event with the same id and
 * deletes itself. Broadcasts go through one callbacks object, created by Steam_UGC_Init and
 * deleted at shutdown or reset. Synchronous queries fill a map or list that the caller names by
 * index. Installed items' folders join the file-write whitelist at start-up, on installation and
 * when install information is asked for.
 */
#include "Files/Steam/SteamUGC.h"

#include <algorithm>

#include "Files/Base/Console.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/File/FilePath.h"
#include "Files/File/FileWhitelist.h"
#include "Files/File/LoadSave.h"
#include "Files/Steam/SteamCallbacks.h"
#include "Files/Steam/SteamEvents.h"

namespace {

// Bits of the value GetItemState returns. They combine, so they are tested with &: a state of 12
// is installed (4) and needing an update (8).
constexpr uint32_t kItemLegacy = 2;
constexpr uint32_t kItemInstalled = 4;
constexpr uint32_t kItemNeedsUpdate = 8;
constexpr uint32_t kItemDownloading = 16;
constexpr uint32_t kItemDownloadPending = 32;
// Limits the destination name repeated in the download event; the path given to Steam is not cut.
constexpr size_t kDestinationKept = 1023;

// ---- Broadcasts ------------------------------------------------------------------------------------

class CUGCCallbacks {
public:
    // Broadcasts about other applications can arrive too, so each handler compares the application
    // id before it logs or posts.
    void OnItemSubscribed(RemoteStoragePublishedFileSubscribed_t* p) {
        if (p->appId != Steam_AppId()) return;
        // The log shows the low 32 bits, which suits %ld where long is 32 bits wide; the event
        // carries the whole id.
        DebugConsole->Output("Steam UGC - an item was subscribed (%ld)\n",
                             static_cast<long>(p->publishedFileId & 0xFFFFFFFFu));
        Post("ugc_item_subscribed", p->publishedFileId);
    }
    void OnItemUnsubscribed(RemoteStoragePublishedFileUnsubscribed_t* p) {
        if (p->appId != Steam_AppId()) return;
        DebugConsole->Output("Steam UGC - an item was unsubscribed (%ld)\n",
                             static_cast<long>(p->publishedFileId & 0xFFFFFFFFu));
        Post("ugc_item_unsubscribed", p->publishedFileId);
    }
    void OnItemInstalled(ItemInstalled_t* p) {
        if (p->appId != Steam_AppId()) return;
        DebugConsole->Output("SteamUGC - an item was installed (%x)\n", static_cast<unsigned>(p->publishedFileId));
        // Done before the event is posted, so the folder is already whitelisted when the script
        // hears of the item.
        Steam_WhitelistItemFolder(p->publishedFileId);
        Post("ugc_item_installed", p->publishedFileId);
    }

private:
    // These events carry no request id, as no call of the script's is being answered.
    static void Post(const char* type, PublishedFileId_t item) {
        SteamEventMap event(type);
        event.Int64("published_file_id", static_cast<int64_t>(item));
        event.Post();
    }

    // Each member ties one broadcast type to a method for as long as this object lives, so
    // creating and deleting the object turns the broadcasts on and off.
    CCallback<CUGCCallbacks, RemoteStoragePublishedFileSubscribed_t> subscribed_{this,
                                                                                 &CUGCCallbacks::OnItemSubscribed};
    CCallback<CUGCCallbacks, RemoteStoragePublishedFileUnsubscribed_t> unsubscribed_{
        this, &CUGCCallbacks::OnItemUnsubscribed};
    CCallback<CUGCCallbacks, ItemInstalled_t> installed_{this, &CUGCCallbacks::OnItemInstalled};
};

// Owned here; null while the broadcasts are off.
CUGCCallbacks* g_ugcCallbacks = nullptr;

// ---- Call results ---------------------------------------------------------------------------------

// A handler for one call that answers with an event carrying the request id.
template <typename Parameter>
class UGCResultHandler final : public SteamCallHandler {
public:
    using Fill = void (*)(SteamEventMap& event, const Parameter& p, bool ioFailure, const std::string& destination);

    // The event type is kept as a bare pointer and must outlive the call, which the literals
    // passed below do. The destination is an owned copy, because the answer comes long after the
    // caller's string may be gone.
    UGCResultHandler(const char* eventType, int32_t id, Fill fill, std::string destination = {})
        : eventType_(eventType), id_(id), fill_(fill), destination_(std::move(destination)) {}

    // Builds the event from the id and whatever the fill function adds. On an I/O failure the fill
    // function still runs and must replace the answer's fields with neutral values. The handler
    // deletes itself as the last step, so nothing may touch its members after that.
    void OnResult(Parameter* p, bool ioFailure) {
        SteamEventMap event(eventType_);
        event.Real("id", id_);
        fill_(event, *p, ioFailure, destination_);
        event.Post();
        delete this;
    }

    // Part of the handler, so that the binding lives exactly as long as the object it calls.
    CCallResult<UGCResultHandler, Parameter> result;

private:
    const char* eventType_;
    int32_t id_;
    Fill fill_;
    std::string destination_;
};

template <typename Parameter>
int32_t StartUGCCall(const char* eventType, typename UGCResultHandler<Parameter>::Fill fill, SteamAPICall_t call,
                     int32_t id, std::string destination = {}) {
    // No caller keeps this pointer: once bound, the handler frees itself in OnResult.
    auto* handler = new UGCResultHandler<Parameter>(eventType, id, fill, std::move(destination));
    Steam_Bind(handler, handler->result, call, &UGCResultHandler<Parameter>::OnResult);
    return id;
}

// A call that failed on the way reports 0, which is not Steam's OK, so scripts need to test just
// one value.
double ResultOf(int32_t result, bool ioFailure) { return ioFailure ? 0 : result; }

void FillCreated(SteamEventMap& e, const CreateItemResult_t& p, bool io, const std::string&) {
    e.Real("result", ResultOf(p.result, io));
    // With an I/O failure the answer's fields mean nothing, so the flag is off and the id is 0.
    e.Flag("legal_agreement_required", !io && p.userNeedsToAcceptAgreement);
    e.Int64("published_file_id", io ? 0 : static_cast<int64_t>(p.publishedFileId));
}
void FillUpdated(SteamEventMap& e, const SubmitItemUpdateResult_t& p, bool io, const std::string&) {
    e.Real("result", ResultOf(p.result, io));
    e.Flag("legal_agreement_required", !io && p.userNeedsToAcceptAgreement);
}
void FillSubscribed(SteamEventMap& e, const RemoteStorageSubscribePublishedFileResult_t& p, bool io,
                    const std::string&) {
    e.Real("result", ResultOf(p.result, io));
    e.Int64("published_file_id", io ? 0 : static_cast<int64_t>(p.publishedFileId));
}
void FillUnsubscribed(SteamEventMap& e, const RemoteStorageUnsubscribePublishedFileResult_t& p, bool io,
                      const std::string&) {
    e.Real("result", ResultOf(p.result, io));
    e.Int64("published_file_id", io ? 0 : static_cast<int64_t>(p.publishedFileId));
}
void FillDetails(SteamEventMap& e, const SteamUGCRequestUGCDetailsResult_t& p, bool io, const std::string&) {
    const int32_t result = io ? 0 : p.details.result;
    e.Real("result", result);
    e.Flag("cached_data", !io && p.cachedData);
    // The details describe an item only when the result is OK; otherwise the event has just the
    // result and the cache flag.
    if (result == kSteamResultOK) e.ItemDetails(p.details);
}
void FillQuery(SteamEventMap& e, const SteamUGCQueryCompleted_t& p, bool io, const std::string&) {
    const int32_t result = io ? 0 : p.result;
    // Zero after an I/O failure, which also keeps the loop below from reading results.
    const uint32_t returned = io ? 0 : p.numResultsReturned;
    e.Real("result", result);
    e.Real("num_results", returned);
    e.Real("total_matching", io ? 0 : p.totalMatchingResults);
    // Tells the script which query was answered; the handle itself is released at the end of this
    // function.
    e.Int64("ugc_query_handle", static_cast<int64_t>(p.handle));
    e.Flag("cached_data", !io && p.cachedData);
    ISteamUGC* ugc = Steam_UGC();
    if (result == kSteamResultOK && returned > 0 && ugc) {
        const int32_t list = DsList_Create();
        for (uint32_t i = 0; i < returned; ++i) {
            SteamUGCDetails_t details{};
            // A result that cannot be read is skipped, so the list can be shorter than
            // num_results: two returned with one unreadable gives 2 and a list of one.
            if (!ugc->GetQueryUGCResult(p.handle, i, &details)) continue;
            // Has no event type, since it is a row of the list and not an event of its own;
            // Release hands the finished map over to the list.
            SteamEventMap item(nullptr);
            item.ItemDetails(details);
            DsListHelper_AddMap(list, item.Release());
        }
        e.List("results_list", list);
    }
    // Must come after the loop, because the results are read through this handle. It also runs
    // when the query failed, so the handle is not leaked.
    if (ugc) ugc->ReleaseQueryUGCRequest(p.handle);
}
void FillDownloaded(SteamEventMap& e, const RemoteStorageDownloadUGCResult_t& p, bool io,
                    const std::string& destination) {
    e.Real("result", ResultOf(p.result, io));
    e.Text("original_filename", io ? "" : p.filename);
    // The name as the script gave it, cut to 1023 bytes if longer, so a script can recognise its
    // own request.
    e.Text("dest_filename", destination.c_str());
    e.Int64("ugc_handle", static_cast<int64_t>(p.file));
}

// ---- Maps and lists given by index ----------------------------------------------------------------

CDS_Map* ClearedMap(int32_t index) {
    // The map is emptied before the caller looks at its result, so a failed query leaves an empty
    // map and not old values. An unknown index gives null.
    CDS_Map* map = DsMap_Find(index);
    if (map) map->Clear();
    return map;
}

// Callers pass masked bits; the bool parameter reduces them, so 16 is stored as 1.0 and not as 16.
void AddFlag(CDS_Map* map, const char* key, bool on) { map->AddKeyValue(key, on ? 1.0 : 0.0, nullptr); }

}  // namespace

void Steam_UGC_Init() {
    // Deleting first means a repeated start does not leave two objects answering every broadcast
    // twice. On the first start the pointer is null and delete does nothing.
    delete g_ugcCallbacks;
    g_ugcCallbacks = new CUGCCallbacks();
    // Guards the call below, which needs a logged-on user to have an id to print.
    if (Steam_LoggedOn()) {
        DebugConsole->Output("Logged in steam user id %ld\n",
                             static_cast<long>(Steam_User()->GetSteamID() & 0xFFFFFFFFu));
    }
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) {
        DebugConsole->Output("SteamUGC is NULL, stopping init\n");
        return;
    }
    const uint32_t count = ugc->GetNumSubscribedItems();
    DebugConsole->Output("Found %d subscribed items\n", static_cast<int>(count));
    if (count == 0) return;
    std::vector<PublishedFileId_t> items(count);
    // Never more than the vector holds, even if the subscriptions change between the two calls; if
    // fewer are fetched, the rest of the vector is not used.
    const uint32_t fetched = std::min(count, ugc->GetSubscribedItems(items.data(), count));
    for (uint32_t i = 0; i < fetched; ++i) Steam_WhitelistItemFolder(items[i]);
}

void Steam_UGC_Shutdown() {
    delete g_ugcCallbacks;
    g_ugcCallbacks = nullptr;
}

namespace {
// The folder to whitelist for an installed item: its install folder, or the directory of a legacy
// item's file. Empty when the item is not installed.
std::string ItemFolder(ISteamUGC* ugc, PublishedFileId_t item, uint64_t* sizeOnDisk, std::string* asGiven,
                       bool* legacy) {
    const uint32_t state = ugc->GetItemState(item);
    // One byte larger than the size passed on, so the text ends in a zero even if the client fills
    // all 1024 bytes.
    char folder[1025] = {};
    uint64_t size = 0;
    uint32_t stamp = 0;
    // The optional outputs are not written in this case, so callers must start them with defaults.
    if (!ugc->GetItemInstallInfo(item, &size, folder, sizeof folder - 1, &stamp)) return {};
    if (sizeOnDisk) *sizeOnDisk = size;
    // Kept before the legacy step below: for a legacy item this is the path of a file, while the
    // returned value is its directory.
    if (asGiven) *asGiven = folder;
    if (legacy) *legacy = (state & kItemLegacy) != 0;
    std::string path = folder;
    // For example, "/mods/9/level.bin" becomes "/mods/9".
    if (state & kItemLegacy) path = std::string(FilePath::ParentOf(path));
    return path.empty() ? std::string("/") : path;
}

void WhitelistFolder(const std::string& folder) {
    // The lookup uses the normalised form, with a relative path resolved against the current
    // directory. A folder already on the list is neither logged nor added again, which matters
    // because the same item can come here from start-up, installation and a script's query.
    const std::string normalised = FilePath::Normalise(folder, FilePath::CurrentDirectory());
    if (FileWhitelist_Contains(g_FileWriteWhitelist, normalised)) return;
    DebugConsole->Output("Adding Workshop Item to whitelist: %s\n", folder.c_str());
    FileWhitelist_Add(g_FileWriteWhitelist, folder.c_str(), true);
}
}  // namespace

// Does nothing for an item that is subscribed but not yet installed; the install broadcast brings
// it here again.
void Steam_WhitelistItemFolder(PublishedFileId_t item) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return;
    const std::string folder = ItemFolder(ugc, item, nullptr, nullptr, nullptr);
    if (!folder.empty()) WhitelistFolder(folder);
}

// The pattern of the request functions below: without the interface the answer is -1 and no id is
// used up. Otherwise an id is taken, the client call is started, and the id returned here is the
// one its event will carry.
int32_t Steam_UGCCreateItem(AppId_t app, int32_t fileType) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return -1;
    const int32_t id = Steam_TakeRequestId();
    return StartUGCCall<CreateItemResult_t>("ugc_create_item", FillCreated, ugc->CreateItem(app, fileType), id);
}

// Commits what was set on the update handle, so content, preview and tags must be set before this.
int32_t Steam_UGCSubmitItemUpdate(UGCUpdateHandle_t update, const char* note) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return -1;
    const int32_t id = Steam_TakeRequestId();
    return StartUGCCall<SubmitItemUpdateResult_t>("ugc_update_item", FillUpdated, ugc->SubmitItemUpdate(update, note),
                                                  id);
}

int32_t Steam_UGCSubscribeItem(PublishedFileId_t item) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return -1;
    const int32_t id = Steam_TakeRequestId();
    return StartUGCCall<RemoteStorageSubscribePublishedFileResult_t>("ugc_subscribe_item", FillSubscribed,
                                                                     ugc->SubscribeItem(item), id);
}

int32_t Steam_UGCUnsubscribeItem(PublishedFileId_t item) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return -1;
    const int32_t id = Steam_TakeRequestId();
    return StartUGCCall<RemoteStorageUnsubscribePublishedFileResult_t>("ugc_unsubscribe_item", FillUnsubscribed,
                                                                       ugc->UnsubscribeItem(item), id);
}

// maxAge is in seconds and lets the client answer from its cache; the event's cached_data flag
// says whether it did.
int32_t Steam_UGCRequestItemDetails(PublishedFileId_t item, uint32_t maxAge) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return -1;
    const int32_t id = Steam_TakeRequestId();
    return StartUGCCall<SteamUGCRequestUGCDetailsResult_t>("ugc_item_details", FillDetails,
                                                           ugc->RequestUGCDetails(item, maxAge), id);
}

// A handle serves for one sending, because FillQuery releases it when the answer arrives.
int32_t Steam_UGCSendQuery(UGCQueryHandle_t query) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return -1;
    const int32_t id = Steam_TakeRequestId();
    return StartUGCCall<SteamUGCQueryCompleted_t>("ugc_query", FillQuery, ugc->SendQueryUGCRequest(query), id);
}

int32_t Steam_UGCDownload(UGCHandle_t content, const char* destination) {
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    if (!storage) return -1;
    // The destination is a file name of the save area like any other a script gives: it goes
    // through the sandbox, which refuses (with its message) a name that would leave it.
    std::string path;
    LoadSave_ResolveSavePath(path, destination ? destination : "");
    // Refused before an id is taken or the client is called, so no event will follow.
    if (path.empty()) return -1;
    std::string kept = destination ? destination : "";
    // Shortens just the copy for the event: of a 2000-byte name the script gets back the first
    // 1023 bytes.
    if (kept.size() > kDestinationKept) kept.resize(kDestinationKept);
    const int32_t id = Steam_TakeRequestId();
    return StartUGCCall<RemoteStorageDownloadUGCResult_t>(
        "ugc_download", FillDownloaded, storage->UGCDownloadToLocation(content, path.c_str(), 0), id, std::move(kept));
}

// Returns whether the item is installed. The map is optional, and the folder is whitelisted
// whether or not one is given.
bool Steam_UGCItemInstallInfo(PublishedFileId_t item, int32_t mapIndex) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return false;
    uint64_t size = 0;
    std::string given;
    bool legacy = false;
    const std::string folder = ItemFolder(ugc, item, &size, &given, &legacy);
    const bool ok = !folder.empty();
    if (mapIndex >= 0) {
        if (CDS_Map* map = ClearedMap(mapIndex); map && ok) {
            // Script numbers are doubles, so sizes are exact up to 2 to the power of 53.
            map->AddKeyValue("size_on_disk", static_cast<double>(size), nullptr);
            AddFlag(map, "legacy_item", legacy);
            // The path as Steam reported it, which for a legacy item names the file and not the
            // whitelisted directory.
            map->AddKeyValue("folder", 0, given.c_str());
        }
    }
    if (!ok) return false;
    WhitelistFolder(folder);
    return true;
}

bool Steam_UGCItemUpdateInfo(PublishedFileId_t item, int32_t mapIndex) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return false;
    uint64_t downloaded = 0, total = 0;
    const bool ok = ugc->GetItemDownloadInfo(item, &downloaded, &total);
    const uint32_t state = ugc->GetItemState(item);
    if (mapIndex >= 0) {
        // When the client has no download information the map stays empty; the state flags are not
        // reported on their own.
        if (CDS_Map* map = ClearedMap(mapIndex); map && ok) {
            AddFlag(map, "needs_update", state & kItemNeedsUpdate);
            AddFlag(map, "is_downloading", state & kItemDownloading);
            map->AddKeyValue("bytes_downloaded", static_cast<double>(downloaded), nullptr);
            map->AddKeyValue("bytes_total", static_cast<double>(total), nullptr);
            AddFlag(map, "is_legacy", state & kItemLegacy);
            AddFlag(map, "is_download_pending", state & kItemDownloadPending);
            AddFlag(map, "is_installed", state & kItemInstalled);
        }
    }
    return ok;
}

void Steam_UGCItemUpdateProgress(UGCUpdateHandle_t update, int32_t mapIndex) {
    // Indexed by status code, so the order matters and the range check below must change with the
    // number of names.
    static const char* const kStatusNames[] = {"Invalid",          "PreparingConfig",      "PreparingContent",
                                               "UploadingContent", "UploadingPreviewFile", "CommittingChanges"};
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return;
    uint64_t processed = 0, total = 0;
    const int32_t status = ugc->GetItemUpdateProgress(update, &processed, &total);
    if (mapIndex < 0) return;
    CDS_Map* map = ClearedMap(mapIndex);
    if (!map) return;
    map->AddKeyValue("status_code", status, nullptr);
    // Codes outside 0 to 5 give "unknown" here, while status_code still holds the raw number; 7,
    // for instance, gives 7 and "unknown".
    map->AddKeyValue("status_string", 0, status >= 0 && status <= 5 ? kStatusNames[status] : "unknown");
    map->AddKeyValue("bytes_processed", static_cast<double>(processed), nullptr);
    map->AddKeyValue("bytes_total", static_cast<double>(total), nullptr);
}

int32_t Steam_UGCSubscribedItems(int32_t listIndex) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return 0;
    const uint32_t count = ugc->GetNumSubscribedItems();
    if (listIndex < 0) return 0;
    // Emptied before the count is checked, so a user without subscriptions gets an empty list and
    // not the previous contents.
    DsListHelper_Clear(listIndex);
    if (count == 0) return 0;
    std::vector<PublishedFileId_t> items(count);
    const uint32_t fetched = std::min(count, ugc->GetSubscribedItems(items.data(), count));
    // Added as 64-bit integers, since a double could not hold every item id exactly.
    for (uint32_t i = 0; i < fetched; ++i) DsListHelper_AddInt64(listIndex, static_cast<int64_t>(items[i]));
    return static_cast<int32_t>(fetched);
}

bool Steam_UGCSetItemContent(UGCUpdateHandle_t update, const char* folder) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return false;
    std::string path;
    // The save area is tried first and the game's bundle second, so a folder present in both is
    // taken from the save area. Resolving a name does not prove that the folder exists, hence the
    // directory test after each attempt.
    LoadSave_ResolveSavePath(path, folder);
    if (path.empty() || !File_IsDirectory(path.c_str())) {
        LoadSave_ResolveBundlePath(path, folder);
        if (path.empty() || !File_IsDirectory(path.c_str())) {
            DebugConsole->Output("ERROR:failed to find content directory %s\n", folder ? folder : "");
            return false;
        }
    }
    DebugConsole->Output("Found content directory: %s\n", path.c_str());
    const bool result = ugc->SetItemContent(update, path.c_str());
    DebugConsole->Output("SetItemContent result=%d\n", result ? 1 : 0);
    return result;
}

bool Steam_UGCSetItemPreview(UGCUpdateHandle_t update, const char* file) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return false;
    std::string path;
    // The same order as for content, but existence is tested before resolving. The path stays
    // empty if neither place has the file, and that is what the check below relies on.
    if (LoadSave_SaveFileExists(file)) {
        LoadSave_ResolveSavePath(path, file);
    } else if (LoadSave_BundleFileExists(file)) {
        LoadSave_ResolveBundlePath(path, file);
    }
    if (path.empty()) {
        DebugConsole->Output("ERROR:failed to find preview file %s\n", file ? file : "");
        return false;
    }
    DebugConsole->Output("found preview file: %s\n", path.c_str());
    const bool result = ugc->SetItemPreview(update, path.c_str());
    DebugConsole->Output("SetItemPreview result=%d\n", result ? 1 : 0);
    return result;
}

bool Steam_UGCSetItemTags(UGCUpdateHandle_t update, const std::vector<std::string>& tags) {
    ISteamUGC* ugc = Steam_UGC();
    // An empty list is refused here, so this function cannot be used to clear an item's tags.
    if (!ugc || tags.empty()) return false;
    std::vector<const char*> texts;
    // The pointers refer to the strings in tags, which must stay unchanged until SetItemTags
    // returns. Two tags give two pointers and a count of 2.
    for (const std::string& tag : tags) texts.push_back(tag.c_str());
    const SteamParamStringArray_t list{texts.data(), static_cast<int32_t>(texts.size())};
    return ugc->SetItemTags(update, &list);
}

// Leaves the same state as Steam_UGC_Shutdown. Either may run after the other, because the pointer
// is null by then.
void SteamUGC_Reset() {
    delete g_ugcCallbacks;
    g_ugcCallbacks = nullptr;
}
