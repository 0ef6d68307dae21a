/*
 * Keeps a single open file in entry 0 of the text table, whose state is 0 when closed, 1 for
 * reading and 2 for writing. The open calls turn a name into a path and hand it to Open, which
 * closes the previous file before it fills the entry. Reads and writes fetch the handle through
 * ForReading or ForWriting, which report an error and return null when the state does not match.
 */
#include "Files/File/LegacyFile.h"

#include <cstdio>

#include "Files/Base/ErrorReport.h"
#include "Files/File/LoadSave.h"
#include "Files/File/LoadSaveFOpen.h"
#include "Files/File/TextFile.h"

namespace {

// Tested before each byte, so a longer line comes back in pieces: 1500 bytes give 1023 and then
// 477.
constexpr size_t kMaxRead = 1023;

TextFileEntry& Legacy() { return TextFile_Entry(0); }

// The old file is closed even if the new path is empty or cannot be opened. The entry is filled
// only once there is a handle, so a failed open leaves no file open and later calls report it.
void Open(const std::string& path, const char* mode, int state) {
    LegacyFile_Close();
    if (path.empty()) return;
    LoadSave_BufferedFile* handle = LoadSave_fopenBuffered(path.c_str(), mode);
    if (!handle) return;
    Legacy().handle = handle;
    Legacy().path = path;
    Legacy().state = state;
}

// The caller supplies the message because the end-of-file query words it differently from the
// reads.
LoadSave_BufferedFile* ForReading(const char* error) {
    if (Legacy().state != 1) {
        Error_Report(error, false);
        return nullptr;
    }
    return Legacy().handle;
}

LoadSave_BufferedFile* ForWriting() {
    if (Legacy().state != 2) {
        Error_Report("File not opened for writing.", false);
        return nullptr;
    }
    return Legacy().handle;
}

void OpenForWriting(const char* name, const char* mode) {
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    // An empty path means the name was refused. It is still passed on, so that the previous file
    // gets closed.
    if (!path.empty()) File_CreateDirectoriesForPath(path);
    Open(path, mode, 2);
}

}  // namespace

// A name that is not found leaves the path empty, which closes the previous file and opens
// nothing.
void LegacyFile_OpenRead(const char* name) {
    std::string path;
    LoadSave_FindFile(name, path);
    Open(path, "rt", 1);
}

void LegacyFile_OpenWrite(const char* name) {
    // A null name returns before Open, so unlike a refused name it leaves the previous file open.
    if (!name) {
        Error_Report("Error opening file for writing.", false);
        return;
    }
    OpenForWriting(name, "w");
}

void LegacyFile_OpenAppend(const char* name) {
    if (!name) {
        Error_Report("Error opening file for appending.", false);
        return;
    }
    OpenForWriting(name, "a+");
}

void LegacyFile_Close() {
    TextFileEntry& entry = Legacy();
    if (entry.state == 0) return;
    LoadSave_fcloseBuffered(entry.handle);
    // Resetting the whole entry drops the closed handle and the path along with the state.
    entry = TextFileEntry{};
}

std::optional<std::string> LegacyFile_ReadString() {
    LoadSave_BufferedFile* file = ForReading("File not opened for reading.");
    if (!file) return std::nullopt;
    std::string text;
    while (text.size() < kMaxRead && !LoadSave_feofBuffered(file)) {
        int c = LoadSave_fgetcBuffered(file);
        // A byte after CR is only looked at in the buffer, since after a lone CR it belongs to the
        // next read. The end test comes first, so the look never goes past the last byte.
        if (c == '\r' || c == '\n') {
            // The line end is consumed: CR LF as one.
            if (c == '\r' && !LoadSave_feofBuffered(file) && file->buffer->m_pData[file->buffer->m_Position] == '\n')
                ++file->buffer->m_Position;
            break;
        }
        text += static_cast<char>(c);
    }
    return text;
}

std::optional<std::string> LegacyFile_ReadLn() {
    LoadSave_BufferedFile* file = ForReading("File not opened for reading.");
    if (!file) return std::nullopt;
    std::string text;
    while (text.size() < kMaxRead && !LoadSave_feofBuffered(file)) {
        int c = LoadSave_fgetcBuffered(file);
        // The byte is added before the test, so LF is kept, and so is a CR in front of it.
        text += static_cast<char>(c);
        if (c == '\n') break;
    }
    return text;
}

std::optional<double> LegacyFile_ReadReal() {
    LoadSave_BufferedFile* file = ForReading("File not opened for reading.");
    if (!file) return std::nullopt;
    // This is the result when the scan stores no number.
    double value = 0.0;
    LoadSave_fscanRealBuffered(file, &value);
    return value;
}

std::optional<bool> LegacyFile_Eof() {
    LoadSave_BufferedFile* file = ForReading("File is not opened for reading.");
    if (!file) return std::nullopt;
    return LoadSave_feofBuffered(file);
}

void LegacyFile_WriteString(const char* text) {
    if (LoadSave_BufferedFile* file = ForWriting()) LoadSave_fputsBuffered(file, text);
}

void LegacyFile_WriteReal(double value) {
    LoadSave_BufferedFile* file = ForWriting();
    if (!file) return;
    // The longest double needs 309 digits, a sign, the point and 4 decimals, 315 characters in
    // all, so nothing is cut.
    char text[400];
    std::snprintf(text, sizeof text, "%10.4f", value);
    LoadSave_fputsBuffered(file, text);
}

void LegacyFile_WriteLn() {
    if (LoadSave_BufferedFile* file = ForWriting()) LoadSave_fputsBuffered(file, "\n");
}
