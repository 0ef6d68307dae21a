// Asynchronous buffer saves and loads on the asynchronous queue.
#include "Files/Buffer/Buffer_Async.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/File/LoadSave.h"
#include "Files/IO/AsyncEvents.h"

namespace {

struct Entry {
    int32_t buffer = -1;  // loads
    std::string fileName;
    std::string data;    // saves: the bytes as they were when the save was asked for
    int32_t size = -1;   // loads: bytes of the file to copy, -1 for all of it
    int32_t offset = 0;  // loads: where in the buffer they go
};

// What one asynchronous request works on. Start allocates it, Process and Complete read it, and
// Cleanup deletes it.
struct Request {
    std::vector<Entry> entries;  // in the order they were asked for
    std::string group;
    bool save = false;
    bool success = true;
    int32_t error = 0;
    bool fromGroup = false;
};

// Saves and loads waiting for a request. BufferJoiningGroup refuses to mix them, so at most one of
// the lists holds entries.
struct Group {
    // Whether it has a value, not what the value is, tells that a group is open.
    std::optional<std::string> name;
    std::vector<Entry> saves;
    std::vector<Entry> loads;
};

Group g_group;
BufferAsyncOptions g_options;

constexpr const char* kDefaultGroup = "default";

bool ReadFileOf(const std::string& path, const std::string& fileName, std::string& bytes) {
    // A save file that exists decides the result: if reading it fails, the bundle is not tried.
    if (LoadSave_SaveFileExists(path.c_str())) return LoadSave_LoadSaveFile(path.c_str(), bytes);
    if (LoadSave_LoadBundleFile(path.c_str(), bytes)) return true;
    // Not in the group's folder: the name alone, from the save area first, then the bundle.
    std::string found;
    return LoadSave_FindFile(fileName.c_str(), found) && LoadSave_ReadWholeFile(found, bytes);
}

void ProcessSave(Request& request) {
    // Newest first, as the requests were collected.
    for (auto entry = request.entries.rbegin(); entry != request.entries.rend(); ++entry) {
        // The group acts as a folder: "scores.dat" outside a group becomes "default/scores.dat".
        const std::string path = request.group + "/" + entry->fileName;
        // One failed write marks the whole request as failed, but the remaining entries are still
        // written.
        if (!LoadSave_WriteSaveFile(path.c_str(), entry->data.data(), entry->data.size())) request.success = false;
    }
}

void ProcessLoad(Request& request) {
    for (auto entry = request.entries.rbegin(); entry != request.entries.rend(); ++entry) {
        const std::string path = request.group + "/" + entry->fileName;
        std::string bytes;
        // Buffer_CopyMemory takes the size as an int, so a larger file counts as a failed load
        // instead of being cut by the cast.
        if (!ReadFileOf(path, entry->fileName, bytes) || bytes.size() > static_cast<size_t>(INT32_MAX)) {
            request.success = false;
            continue;
        }
        IBuffer* buffer = Buffer_Get(entry->buffer);
        // A buffer that is gone or an empty file copies nothing and leaves the request's success
        // as it was.
        if (!buffer || bytes.empty()) continue;
        // The load's own hold on the buffer must not stop the buffer growing to take the file.
        const int32_t holds = buffer->m_RefCount;
        buffer->m_RefCount = 0;
        Buffer_CopyMemory(buffer, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                          entry->size, entry->offset, true, false, false);
        // Puts the count back, so that the release in Complete still matches the hold taken by
        // BufferAsync_Load.
        buffer->m_RefCount = holds;
    }
}

void Process(AsyncRequest* asyncRequest) {
    auto* request = static_cast<Request*>(asyncRequest->user);
    if (request->save) {
        ProcessSave(*request);
    } else {
        ProcessLoad(*request);
    }
    // Set after failures too; they reach the script through the "status" entry that Complete fills
    // from success.
    asyncRequest->status = kAsyncStatusComplete;
}

int32_t Complete(AsyncRequest* asyncRequest, void* user, int32_t* map) {
    auto* request = static_cast<Request*>(user);
    if (!request->save) {
        // One release for each entry, as BufferAsync_Load took one hold for each: a buffer loaded
        // twice in a group is released twice.
        for (auto entry = request->entries.rbegin(); entry != request->entries.rend(); ++entry) {
            Buffer_ReleaseRefByIndex(entry->buffer);
        }
    }
    const DsMapPair pairs[] = {
        {"id", static_cast<double>(asyncRequest->id), nullptr},
        {"status", request->success ? 1.0 : 0.0, nullptr},
        {"error", static_cast<double>(request->error), nullptr},
    };
    *map = DsMap_CreateWithPairs(static_cast<int32_t>(std::size(pairs)), pairs);
    return kAsyncSaveLoad;
}

void Cleanup(AsyncRequest* asyncRequest) { delete static_cast<Request*>(asyncRequest->user); }

// Gives back the holds of loads that will not reach Complete, either because Start refused them or
// because the group was reset.
void ReleaseLoads(const std::vector<Entry>& loads) {
    for (const Entry& entry : loads) {
        if (IBuffer* buffer = Buffer_Get(entry.buffer)) Buffer_ReleaseRef(buffer);
    }
}

// True when the loads' files are all in the bundle or none is; prints what it checks.
bool LoadsComeFromOnePlace(const std::vector<Entry>& loads) {
    // A single load cannot mix places, so it skips the check and its output.
    if (loads.size() <= 1) return true;
    size_t inBundle = 0;
    for (auto entry = loads.rbegin(); entry != loads.rend(); ++entry) {
        OutputConsole->Output("LOAD: checking file %s\n", entry->fileName.c_str());
        if (LoadSave_BundleFileExists(entry->fileName.c_str())) ++inBundle;
    }
    OutputConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", static_cast<int>(loads.size()),
                          static_cast<int>(inBundle));
    return inBundle == 0 || inBundle == loads.size();
}

// Turns the collected entries of one kind into a request and returns its id. The group's name
// stays set; BufferAsync_GroupEnd clears it.
int32_t Start(bool save, const std::string& group, bool fromGroup) {
    std::vector<Entry> entries = std::move(save ? g_group.saves : g_group.loads);
    // A moved-from vector has no promised content, so both lists are emptied explicitly for the
    // next group.
    g_group.saves.clear();
    g_group.loads.clear();
    if (!save && !LoadsComeFromOnePlace(entries)) {
        // No request exists yet whose completion could release these buffers, so it is done here
        // before the error.
        ReleaseLoads(entries);
        Error_Fatal("Do not mix buffer loads from bundle and savedata in one group.");
        return -1;
    }
    auto* request = new Request{std::move(entries), group, save, true, 0, fromGroup};
    AsyncRequest* asyncRequest = Async_CreateRequest(Complete, Cleanup, request, true);
    // Process does the file work; Complete then builds the event's map from what it left in the
    // request.
    asyncRequest->poll = Process;
    return asyncRequest->id;
}

// The name becomes one folder of a path, so a slash in it would change the depth of that path.
bool HoldsSeparator(const char* name) { return std::strpbrk(name, " \t\r\n\\/") != nullptr; }

}  // namespace

BufferAsyncOptions& BufferAsync_Options() { return g_options; }

bool BufferAsync_InGroup() { return g_group.name.has_value(); }

void BufferAsync_GroupBegin(const char* name) {
    if (g_group.name) {
        Error_Fatal("only one buffer group at a time");
        return;
    }
    if (!name) name = "";
    if (HoldsSeparator(name)) {
        Error_Fatal("Group name should not contain whitespace or slash characters.");
        return;
    }
    g_group.name = name;
}

int32_t BufferAsync_GroupEnd() {
    if (!g_group.name) {
        Error_Fatal("no matching buffer_group_begin");
        return -1;
    }
    // A copy, because the group's own name is reset before this function returns.
    const std::string name = *g_group.name;
    int32_t id = -1;
    if (!g_group.loads.empty()) {
        id = Start(false, name, true);
    } else if (!g_group.saves.empty()) {
        id = Start(true, name, true);
    } else {
        Error_Fatal("no content in group to save");
    }
    // The other options keep their values for later groups. This reset and the closing of the
    // group also happen after an error.
    g_options.accountIndex = -1;
    g_group.name.reset();
    return id;
}

namespace {

// The buffer of a save or load joining the group; null after a fatal error when the group already
// holds the other kind or there is no such buffer.
IBuffer* BufferJoiningGroup(int32_t bufferIndex, bool otherKindQueued) {
    if (otherKindQueued) {
        Error_Fatal("mixing async save and loads in the same group");
        return nullptr;
    }
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) Error_Fatal("Illegal Buffer Index %d", bufferIndex);
    return buffer;
}

}  // namespace

int32_t BufferAsync_Save(int32_t bufferIndex, const char* fileName, int32_t offset, int32_t size) {
    // The queue of the other kind decides: a save may join unless loads are already waiting.
    IBuffer* buffer = BufferJoiningGroup(bufferIndex, !g_group.loads.empty());
    if (!buffer) return -1;
    // The range is kept inside the buffer, so that no byte beyond it reaches the file.
    const int64_t bufferSize = std::max(buffer->m_Size, 0);
    const int64_t from = std::clamp<int64_t>(offset, 0, bufferSize);
    // For a buffer of 100 bytes, offset 80 and size 50 give 20 bytes, as does size -1; offset 120
    // is clamped to 100 and gives none.
    const int64_t count = size < 0 ? bufferSize - from : std::min<int64_t>(size, bufferSize - from);
    Entry entry;
    entry.fileName = fileName ? fileName : "";
    // With nothing to copy, data stays empty and m_pData is not touched; the entry is still queued
    // and writes an empty file.
    if (count > 0) entry.data.assign(reinterpret_cast<const char*>(buffer->m_pData + from), static_cast<size_t>(count));
    entry.size = static_cast<int32_t>(count);
    entry.offset = static_cast<int32_t>(from);
    g_group.saves.push_back(std::move(entry));
    if (g_group.name) return -1;
    // Outside a group the queue holds just this entry, so it becomes a request of its own at once.
    return Start(true, kDefaultGroup, false);
}

int32_t BufferAsync_Load(int32_t bufferIndex, const char* fileName, int32_t offset, int32_t size) {
    IBuffer* buffer = BufferJoiningGroup(bufferIndex, !g_group.saves.empty());
    if (!buffer) return -1;
    // Holds the buffer from here until Complete or ReleaseLoads. Saves need no hold, because they
    // copied their bytes.
    Buffer_AddRef(buffer);
    Entry entry;
    entry.buffer = bufferIndex;
    entry.fileName = fileName ? fileName : "";
    entry.size = size;
    // Offset and size are passed on unchecked to Buffer_CopyMemory, since the file's length is not
    // known yet.
    entry.offset = offset;
    g_group.loads.push_back(std::move(entry));
    if (g_group.name) return -1;
    return Start(false, kDefaultGroup, false);
}

void BufferAsync_Reset() {
    // Must come before the group is replaced, or the list of held buffers would be lost. Requests
    // already started are not in it.
    ReleaseLoads(g_group.loads);
    g_group = Group{};
    g_options = BufferAsyncOptions{};
}
