/*
 * Reads and writes cloud files, shares them, and publishes a cloud file as a Workshop item.
 * Publishing is a chain: Steam_PublishWorkshopFile checks its input, fills g_publish and starts
 * one share per file; the last share to answer calls Publish, whose own answer ends the run.
 * g_publish carries the state between these steps, and its inProgress flag allows one publish at a
 * time. Steam_RemoteStorage_Init must run first, since Publish gives up without the callbacks
 * object.
 */
#include "Files/Steam/SteamRemoteStorage.h"

#include <cstdio>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Files/Steam/SteamCallbacks.h"
#include "Files/Steam/SteamCore.h"

namespace {

constexpr uint32_t kAllPlatforms = 0xFFFFFFFFu;

class RemoteStorageCallbacks;

// The publish under way. The texts are copied here because PublishWorkshopFile is called only
// after the shares answer, when the script's own strings may be gone. pendingShares counts the
// accepted shares still unanswered, and shareFailed remembers a failure until the last of them is
// in.
struct PublishState {
    bool inProgress = false;
    bool shareFailed = false;
    int32_t pendingShares = 0;
    std::string file, preview, title, description;
    RemoteStorageCallbacks* callbacks = nullptr;
};

PublishState g_publish;

// Receives the final answer of a publish. It lives from Init to Shutdown, and destroying it
// cancels a call result still waiting in it.
class RemoteStorageCallbacks {
public:
    void OnPublishFileResult(RemoteStoragePublishFileResult_t* p, bool ioFailure) {
        if (p->result == kSteamResultOK && !ioFailure) {
            DebugConsole->Output("workshop publish success\n");
        } else {
            DebugConsole->Output("Error publishing to workshop - error code %d\n", p->result);
        }
        // Cleared on success and on failure alike, or no later publish could start.
        g_publish.inProgress = false;
    }

    CCallResult<RemoteStorageCallbacks, RemoteStoragePublishFileResult_t> publish;
};

// One heap object per share, so that several shares can wait at once. ShareFile creates it, and
// the answering method deletes it as its last step; nothing may touch the object after that.
class CFileShareResultHandler final : public SteamCallHandler {
public:
    void OnFileShared(RemoteStorageFileShareResult_t* p, bool ioFailure) {
        if (ioFailure) {
            DebugConsole->Output("File share failed : IO Failure\n");
        } else if (p->result == kSteamResultOK) {
            DebugConsole->Output("File share success\n");
        } else {
            DebugConsole->Output("File share failed with error: %d\n", p->result);
        }
        delete this;
    }

    void OnPublishFileShared(RemoteStorageFileShareResult_t* p, bool ioFailure) {
        if (ioFailure) {
            DebugConsole->Output("File share failed: IO Failure\n");
            g_publish.shareFailed = true;
        } else if (p->result != kSteamResultOK) {
            DebugConsole->Output("File share failed with error: %d\n", p->result);
            g_publish.shareFailed = true;
        } else {
            DebugConsole->Output("File share success\n");
        }
        // With a file and a preview the count starts at 2: the first answer lowers it to 1 and
        // nothing more happens, the second reaches 0 and decides. A failure in either share stops
        // the publish, whichever answers first.
        if (--g_publish.pendingShares <= 0) {
            if (g_publish.shareFailed) {
                g_publish.inProgress = false;
            } else {
                Publish();
            }
        }
        delete this;
    }

    CCallResult<CFileShareResultHandler, RemoteStorageFileShareResult_t> result;

private:
    static void Publish() {
        ISteamRemoteStorage* storage = Steam_RemoteStorage();
        // Steam or this service may have been shut down since the shares began; the flag is
        // cleared so that a later publish is not blocked.
        if (!storage || !g_publish.callbacks) {
            g_publish.inProgress = false;
            return;
        }
        PublishState& s = g_publish;
        const SteamAPICall_t call = storage->PublishWorkshopFile(s.file.c_str(), s.preview.c_str(), Steam_AppId(),
                                                                 s.title.c_str(), s.description.c_str(), 0, nullptr, 0);
        // A refused publish ends it here: no answer would ever end it.
        if (!call) s.inProgress = false;
        s.callbacks->publish.Set(call, s.callbacks, &RemoteStorageCallbacks::OnPublishFileResult);
    }
};

// Starts one share and returns false when the client gives no call handle. The handler is then
// deleted here, because no answer would arrive to make it delete itself; otherwise it owns itself
// from this point on.
bool ShareFile(ISteamRemoteStorage* storage, const char* name, bool forPublish) {
    auto* handler = new CFileShareResultHandler();
    const SteamAPICall_t call = storage->FileShare(name);
    if (!call) {
        delete handler;
        return false;
    }
    handler->result.Set(
        call, handler,
        forPublish ? &CFileShareResultHandler::OnPublishFileShared : &CFileShareResultHandler::OnFileShared);
    return true;
}

}  // namespace

void Steam_RemoteStorage_Init() {
    // A publish cut off by Shutdown leaves this flag set, and its answer can no longer arrive, so
    // a new start has to clear it.
    g_publish.inProgress = false;
    delete g_publish.callbacks;
    g_publish.callbacks = new RemoteStorageCallbacks();
}

void Steam_RemoteStorage_Shutdown() {
    delete g_publish.callbacks;
    g_publish.callbacks = nullptr;
    g_publish.file.clear();
    g_publish.preview.clear();
    g_publish.title.clear();
    g_publish.description.clear();
}

bool Steam_FileWrite(const char* cloudName, const void* data, int32_t size) {
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    if (!storage) return false;
    storage->FileForget(cloudName);
    if (!storage->FileWrite(cloudName, data, size)) return false;
    // Set after the write succeeds; its own result does not change the return value.
    storage->SetSyncPlatforms(cloudName, kAllPlatforms);
    return true;
}

bool Steam_FileWriteFromFile(const char* cloudName, const char* localName) {
    std::string path;
    if (LoadSave_SaveFileExists(localName)) {
        LoadSave_ResolveSavePath(path, localName);
    } else if (LoadSave_BundleFileExists(localName)) {
        LoadSave_ResolveBundlePath(path, localName);
    }
    // An empty path means that neither the save area, which is tried first, nor the bundle holds
    // the file.
    if (path.empty()) {
        DebugConsole->Output("Failed to find local file %s\n", localName ? localName : "");
        return false;
    }
    std::string bytes;
    if (!LoadSave_ReadWholeFile(path, bytes)) {
        DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return false;
    }
    // The length is passed along with the data, so zero bytes inside the file are written too.
    return Steam_FileWrite(cloudName, bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::string Steam_FileRead(const char* cloudName) {
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    if (!storage) return {};
    if (!storage->FileExists(cloudName)) {
        DebugConsole->Output("File read failed: file does not exist\n");
        return {};
    }
    const int32_t size = storage->GetFileSize(cloudName);
    if (size <= 0) return {};
    // The extra byte stays zero and ends the text even when the file holds no zero. A 5-byte file
    // whose third byte is zero gives a 2-character string.
    std::vector<char> bytes(static_cast<size_t>(size) + 1, '\0');
    // A short read counts as a failure, so a partial text is never returned.
    if (storage->FileRead(cloudName, bytes.data(), size) != size) return {};
    // The text ends at the first zero byte, as a script string does.
    return std::string(bytes.data());
}

bool Steam_FileShare(const char* cloudName) {
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    if (!storage) return false;
    if (!Steam_LoggedOn()) {
        DebugConsole->Output("File share failed: must be logged on\n");
        return false;
    }
    if (!storage->FileExists(cloudName)) {
        DebugConsole->Output("File share failed: \"%s\" does not exist, must write first\n", cloudName);
        return false;
    }
    DebugConsole->Output("Uploading %s to cloud...\n", cloudName);
    ShareFile(storage, cloudName, false);
    return true;
}

// All checks come before the first change to g_publish, so a rejected call leaves a running
// publish untouched. A null or empty preview means there is none; a named preview must already be
// in the cloud, like the file itself.
bool Steam_PublishWorkshopFile(const char* file, const char* preview, const char* title, const char* description) {
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    if (!storage) return false;
    if (g_publish.inProgress) {
        DebugConsole->Output("Workshop publish already in progress...\n");
        return false;
    }
    const bool hasPreview = preview && *preview;
    if (!storage->FileExists(file)) {
        DebugConsole->Output("Write file \"%s\" to remote storage first\n", file);
        return false;
    }
    if (hasPreview && !storage->FileExists(preview)) {
        DebugConsole->Output("Write file \"%s\" to remote storage first\n", preview);
        return false;
    }
    if (!Steam_LoggedOn()) {
        DebugConsole->Output("Workshop publish error - user must be logged on\n");
        return false;
    }
    DebugConsole->Output("workshop publish - uploading to cloud...\n");
    g_publish.pendingShares = 0;
    g_publish.shareFailed = false;
    g_publish.inProgress = true;
    g_publish.file = file;
    g_publish.preview = hasPreview ? preview : "";
    g_publish.title = title ? title : "";
    g_publish.description = description ? description : "";
    // A share the client refuses never answers: count only those that will.
    for (const char* share : {file, hasPreview ? preview : nullptr}) {
        if (!share) continue;
        if (ShareFile(storage, share, true)) {
            // Counting after the call works because answers are delivered by the frame's Steam
            // step, not inside ShareFile. If the file is accepted and the preview refused, the
            // count is 1 and shareFailed is set, so the file's answer ends the run without
            // publishing.
            ++g_publish.pendingShares;
        } else {
            g_publish.shareFailed = true;
        }
    }
    // With no share accepted no handler will run, so the flag has to be cleared here.
    if (g_publish.pendingShares == 0) g_publish.inProgress = false;
    return true;
}

void SteamRemoteStorage_Reset() {
    // Deleted before the assignment, which overwrites the only pointer to it.
    delete g_publish.callbacks;
    g_publish = PublishState{};
}
