/*
 * Gives out files by handle, where a handle is an index into one fixed global table.
 * BinaryFile_Open takes a free entry; the other per-handle functions go through OpenEntry, which
 * reports a bad handle, and then work on the buffered file the entry holds. The mode stored at
 * opening decides which byte operations do anything. Closing resets the entry, which frees its
 * handle for the next opening.
 */
#include "Files/File/BinaryFile.h"

#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/File/LoadSave.h"
#include "Files/File/LoadSaveFOpen.h"

namespace {

struct BinaryFileEntry {
    bool inUse = false;
    std::string path;  // resolved path, kept after close until the entry is reused
    int mode = 0;
    LoadSave_BufferedFile* handle = nullptr;
};

constexpr int kBinaryFileCount = 32;  // entry 0 is never handed out
BinaryFileEntry g_BinaryFiles[kBinaryFileCount];

// A null return has already been reported with the caller's message, so callers just leave.
BinaryFileEntry* OpenEntry(int handle, const char* error) {
    if (handle < 1 || handle >= kBinaryFileCount || !g_BinaryFiles[handle].inUse) {
        Error_Report(error, false);
        return nullptr;
    }
    return &g_BinaryFiles[handle];
}

bool CanRead(int mode) { return mode == 0 || mode == 2; }
bool CanWrite(int mode) { return mode == 1 || mode == 2; }

void CloseEntry(BinaryFileEntry& entry) {
    // Unused entries have no file, which lets File_CloseAllBinary run over the whole table.
    if (entry.handle) LoadSave_fcloseBuffered(entry.handle);
    entry = BinaryFileEntry{};
}

}  // namespace

void File_InitBinaryTable() {
    for (BinaryFileEntry& entry : g_BinaryFiles) {
        if (entry.handle) delete entry.handle;
        entry = BinaryFileEntry{};
    }
}

void File_CloseAllBinary() {
    for (BinaryFileEntry& entry : g_BinaryFiles) CloseEntry(entry);
}

int BinaryFile_Open(const char* name, int mode) {
    int index = -1;
    // The lowest free index wins: with 1, 2 and 3 open, closing 2 makes the next opening return 2.
    for (int i = 1; i < kBinaryFileCount; ++i) {
        if (!g_BinaryFiles[i].inUse) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        Error_Report("Cannot open another file (maximum exceeded).", false);
        return -1;
    }
    BinaryFileEntry& entry = g_BinaryFiles[index];
    std::string path;
    if (!LoadSave_FindFile(name, path)) LoadSave_ResolveSavePath(path, name);
    entry.path = path;

    LoadSave_BufferedFile* handle = nullptr;
    if (mode == 0) {
        handle = LoadSave_fopenBuffered(path.c_str(), "rb");
    } else if (!path.empty()) {
        File_CreateDirectoriesForPath(path);
        handle = LoadSave_fopenBuffered(path.c_str(), mode == 1 ? "wb" : "rw");
    }
    if (!handle) {
        ReleaseConsole->Output("Error opening binary file %s\n", name ? name : "");
        return -1;
    }
    entry.handle = handle;
    entry.mode = mode;
    // Set only after a successful opening, so that a failure above leaves the entry free.
    entry.inUse = true;
    return index;
}

void BinaryFile_Rewrite(int handle) {
    BinaryFileEntry* entry = OpenEntry(handle, "Trying to rewrite unopened file.");
    if (!entry) return;
    LoadSave_fcloseBuffered(entry->handle);
    entry->handle = LoadSave_fopenBuffered(entry->path.c_str(), "wb+");
    // Reading is off from now on, even for a file opened in mode 0 or 2.
    entry->mode = 1;
    // A failed reopening gives the entry back, so the handle then counts as unopened.
    if (!entry->handle) entry->inUse = false;
}

void BinaryFile_Close(int handle) {
    BinaryFileEntry* entry = OpenEntry(handle, "Trying to close unopened file.");
    if (entry) CloseEntry(*entry);
}

std::optional<int> BinaryFile_Position(int handle) {
    BinaryFileEntry* entry = OpenEntry(handle, "File is not opened.");
    if (!entry) return std::nullopt;
    return LoadSave_ftellBuffered(entry->handle);
}

std::optional<int> BinaryFile_Size(int handle) {
    BinaryFileEntry* entry = OpenEntry(handle, "File is not opened.");
    if (!entry) return std::nullopt;
    // Taken from the buffer, so bytes written but not yet saved count too.
    return entry->handle->buffer->m_Size;
}

void BinaryFile_Seek(int handle, int position) {
    BinaryFileEntry* entry = OpenEntry(handle, "File is not opened.");
    if (entry) LoadSave_fseekBuffered(entry->handle, position < 0 ? 0 : position, 0);
}

std::optional<int> BinaryFile_ReadByte(int handle) {
    BinaryFileEntry* entry = OpenEntry(handle, "File is not opened.");
    if (!entry) return std::nullopt;
    unsigned char byte = 0;
    // The mode is tested first, so a refused read does not touch the file. Both failures give 0;
    // nullopt is kept for a bad handle.
    if (!CanRead(entry->mode) || LoadSave_freadBuffered(&byte, 1, 1, entry->handle) != 1) {
        Error_Report("Error reading byte.", false);
        return 0;
    }
    return byte;
}

void BinaryFile_WriteByte(int handle, int byte) {
    BinaryFileEntry* entry = OpenEntry(handle, "File is not opened.");
    if (!entry || !CanWrite(entry->mode)) return;
    // Keeps the low 8 bits: 0x1FF and -1 both become 255.
    unsigned char value = static_cast<unsigned char>(byte);
    LoadSave_fwriteBuffered(&value, 1, 1, entry->handle);
}
