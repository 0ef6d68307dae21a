/*
 * Serves file reads and writes from memory: an open copies the file's bytes into one buffer, the
 * read, write, scan and seek calls share that buffer's position, and the close passes the used
 * bytes to LoadSave_WriteSaveFile. The handle keeps the name as the caller gave it, and the close
 * resolves it into the save area. A handle from LoadSave_fopenFromMemory has no write path, so its
 * close only frees it. LoadSave_fcloseBuffered deletes the handle, so it has to be the last call
 * made with it.
 */
#include "Files/File/LoadSaveFOpen.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Files/File/LoadSave.h"

namespace {

// Callers check that the length fits an int before coming here. The copy goes straight into
// m_pData, past WriteData, so the used size is set by hand; the close takes its length from that
// field.
LoadSave_BufferedFile* HandleOver(const std::string& bytes) {
    auto* handle = new LoadSave_BufferedFile;
    handle->buffer = std::make_unique<Buffer_Standard>(static_cast<int>(bytes.size()), eBuffer_Grow, 1);
    if (!bytes.empty()) std::memcpy(handle->buffer->m_pData, bytes.data(), bytes.size());
    handle->buffer->m_UsedSize = static_cast<int>(bytes.size());
    return handle;
}

bool HasByteOrderMark(const IBuffer& buffer) {
    return buffer.m_Size > 2 && buffer.m_pData[0] == 0xEF && buffer.m_pData[1] == 0xBB && buffer.m_pData[2] == 0xBF;
}

}  // namespace

LoadSave_BufferedFile* LoadSave_fopenBuffered(const char* path, const char* mode) {
    if (!path || !*path || !mode) return nullptr;
    const bool text = std::strchr(mode, 't') != nullptr;
    const bool append = std::strchr(mode, 'a') != nullptr;
    // Appending needs the old contents, so 'a' loads just as 'r' does; a plain "w" does not load,
    // while "rw" does.
    const bool readWanted = std::strchr(mode, 'r') != nullptr || append;
    const bool writable = std::strchr(mode, 'w') || append || std::strchr(mode, '+');
    // The bytes reach the disk only at the close, where nobody hears of a failure: a name the
    // file system refuses fails the open instead.
    if (writable && !HostFs_NameFits(LoadSave_PlaceOf(path))) return nullptr;
    // Nor can a folder (an empty name is the save area itself) be written as a file.
    if (writable &&
        (path[std::strlen(path) - 1] == '/' || HostFs_Stat(LoadSave_PlaceOf(path)).kind == HostFsKind::Folder))
        return nullptr;

    LoadSave_BufferedFile* handle = nullptr;
    if (readWanted) {
        std::string bytes;
        if ((LoadSave_LoadBundleFile(path, bytes) || LoadSave_LoadSaveFile(path, bytes)) &&
            bytes.size() <= static_cast<size_t>(INT_MAX)) {
            handle = HandleOver(bytes);
            // The mark is stepped over, not cut out, so an update closed without changes writes it
            // back too.
            if (text && HasByteOrderMark(*handle->buffer)) handle->buffer->m_Position = 3;
        }
    }
    if (writable) {
        if (!handle) {
            handle = HandleOver(std::string());
        } else if (append) {
            // Replaces the 3 set for a byte-order mark, so appended text goes after the last byte.
            handle->buffer->m_Position = handle->buffer->m_Size;
        }
        handle->writePath = path;
        handle->write = true;
    }
    if (handle) handle->text = text;
    return handle;
}

LoadSave_BufferedFile* LoadSave_fopenFromMemory(const void* data, size_t size) {
    if (size > static_cast<size_t>(INT_MAX)) return nullptr;
    return HandleOver(std::string(static_cast<const char*>(data), size));
}

// The handle is freed even when the write fails, so the caller cannot try again with it. Closing a
// read-only handle gives true, a null one false.
bool LoadSave_fcloseBuffered(LoadSave_BufferedFile* handle) {
    if (!handle) return false;
    bool ok = true;
    if (handle->write && !handle->writePath.empty()) {
        const IBuffer& buffer = *handle->buffer;
        // A negative used size would become a huge size_t, so it counts as zero.
        ok = LoadSave_WriteSaveFile(handle->writePath.c_str(), buffer.m_pData,
                                    static_cast<size_t>(std::max(buffer.m_UsedSize, 0)));
    }
    delete handle;
    return ok;
}

int LoadSave_freadBuffered(void* destination, int size, int count, LoadSave_BufferedFile* handle) {
    return handle ? handle->buffer->ReadData(destination, size, count) : 0;
}

int LoadSave_fwriteBuffered(const void* source, int size, int count, LoadSave_BufferedFile* handle) {
    return handle ? handle->buffer->WriteData(source, size, count) : 0;
}

int LoadSave_fputsBuffered(LoadSave_BufferedFile* handle, const char* text) {
    if (!handle || !text || !*text) return 0;
    const size_t length = std::strlen(text);
    if (!std::strchr(text, '\n')) return handle->buffer->WriteData(text, 1, static_cast<int>(length));
    std::string widened;
    widened.reserve(length + 16);
    // The look back stays inside this one text, so an LF that opens it gets a CR whatever was
    // written before. "a\nb" goes to WriteData as 4 bytes.
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) widened += '\r';
        widened += text[i];
    }
    return handle->buffer->WriteData(widened.data(), 1, static_cast<int>(widened.size()));
}

int LoadSave_fgetcBuffered(LoadSave_BufferedFile* handle) {
    if (!handle) return -1;
    IBuffer& buffer = *handle->buffer;
    if (buffer.m_Position < 0) buffer.m_Position = 0;
    if (buffer.m_Position >= buffer.m_Size) {
        // The INT_MAX test keeps repeated reads at the end from overflowing the position.
        if (buffer.m_Position < INT_MAX) ++buffer.m_Position;
        return -1;
    }
    return buffer.m_pData[buffer.m_Position++];
}

int LoadSave_fscanRealBuffered(LoadSave_BufferedFile* handle, double* out) {
    if (out) *out = 0.0;
    if (!handle) return 0;
    IBuffer& buffer = *handle->buffer;
    int at = std::max(buffer.m_Position, 0);
    while (at < buffer.m_Size && std::isspace(buffer.m_pData[at])) ++at;
    const int skipped = at - std::max(buffer.m_Position, 0);
    buffer.m_Position = std::max(buffer.m_Position, at);
    if (at >= buffer.m_Size) return skipped;
    // The data has no terminator: parse a bounded copy of what can be a number.
    int end = at;
    while (end < buffer.m_Size && end - at < 512 && !std::isspace(buffer.m_pData[end]) && buffer.m_pData[end] != 0)
        ++end;
    std::string candidate(reinterpret_cast<const char*>(buffer.m_pData + at), static_cast<size_t>(end - at));
    char* stop = nullptr;
    double value = std::strtod(candidate.c_str(), &stop);
    // For "  12.5e1x" two blanks are skipped and strtod stops at the x after 6 characters, so the
    // result is 8 and the x is the next byte read.
    const int used = static_cast<int>(stop - candidate.c_str());
    if (used == 0) return skipped;
    if (out) *out = value;
    buffer.m_Position = at + used;
    return skipped + used;
}

int LoadSave_fseekBuffered(LoadSave_BufferedFile* handle, int offset, int origin) {
    if (!handle) return 0;
    IBuffer& buffer = *handle->buffer;
    if (origin >= 0 && origin <= 2) return buffer.Seek(origin, offset);
    return buffer.m_Position;
}

int LoadSave_ftellBuffered(LoadSave_BufferedFile* handle) { return handle ? handle->buffer->m_Position : 0; }

// A null handle counts as ended, so a loop that reads until the end stops. The answer turns true
// once the position reaches the size, without a failed read first.
bool LoadSave_feofBuffered(LoadSave_BufferedFile* handle) {
    return !handle || handle->buffer->m_Position >= handle->buffer->m_Size;
}

bool LoadSave_feolnBuffered(LoadSave_BufferedFile* handle) {
    if (LoadSave_feofBuffered(handle)) return true;
    const IBuffer& buffer = *handle->buffer;
    // A negative position lies before the data and must not be used as an index.
    if (buffer.m_Position < 0) return false;
    const uint8_t byte = buffer.m_pData[buffer.m_Position];
    return byte == '\r' || byte == '\n';
}
