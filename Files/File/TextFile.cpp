/*
 * Serves text files to scripts through a fixed table whose index is the handle. An open call picks
 * a free entry, resolves the name, opens a buffered file and lets Finish mark the entry as reading
 * or writing. Later calls reach the file through ForReading or ForWriting, which turn a wrong
 * handle or direction into a reported error. TextFile_Close gives the buffered file up and frees
 * the entry.
 */
#include "Files/File/TextFile.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/File/LoadSave.h"
#include "Files/File/LoadSaveFOpen.h"

namespace {

TextFileEntry g_TextFiles[kTextFileCount];

// The first closed entry from 1 to 31, its old path dropped; -1 (reported) when none is free.
int TakeFreeEntry() {
    // The entry is not reserved here: its state stays 0 until Finish succeeds, so an open that
    // fails on the way has nothing to give back and the next open gets the same index.
    for (int i = 1; i < kTextFileCount; ++i) {
        if (g_TextFiles[i].state == 0) {
            g_TextFiles[i].path.clear();
            return i;
        }
    }
    Error_Report("Cannot open another file (maximum exceeded).", false);
    return -1;
}

// Completes an open call. With a null handle the state stays 0, so the entry is still free
// although its path is already set; otherwise handle and state are filled in together, as
// ForReading and ForWriting rely on.
int Finish(int index, const std::string& path, LoadSave_BufferedFile* handle, int state) {
    TextFileEntry& entry = g_TextFiles[index];
    entry.path = path;
    if (!handle) {
        OutputConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return -1;
    }
    entry.handle = handle;
    entry.state = state;
    return index;
}

LoadSave_BufferedFile* ForReading(int handle) {
    // The range is tested before the table is indexed, so a script may pass any integer.
    if (handle < 1 || handle >= kTextFileCount || g_TextFiles[handle].state != 1) {
        Error_Report("File is not opened for reading.", false);
        return nullptr;
    }
    return g_TextFiles[handle].handle;
}

LoadSave_BufferedFile* ForWriting(int handle) {
    if (handle < 1 || handle >= kTextFileCount || g_TextFiles[handle].state != 2) {
        Error_Report("File not opened for writing.", false);
        return nullptr;
    }
    return g_TextFiles[handle].handle;
}

}  // namespace

void File_InitTextTable() {
    for (TextFileEntry& entry : g_TextFiles) {
        if (entry.handle) delete entry.handle;  // never written: open files are dropped unsaved
        entry = TextFileEntry{};
    }
}

TextFileEntry& TextFile_Entry(int index) { return g_TextFiles[index]; }

int TextFile_OpenRead(const char* name) {
    int index = TakeFreeEntry();
    if (index < 0) return -1;
    std::string path;
    if (!LoadSave_FindFile(name, path)) {
        OutputConsole->Output("ERROR!!! :: Failed to open file: %s\n", name ? name : "");
        return -1;
    }
    return Finish(index, path, LoadSave_fopenBuffered(path.c_str(), "rt"), 1);
}

int TextFile_OpenWrite(const char* name) {
    int index = TakeFreeEntry();
    if (index < 0) return -1;
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    if (!path.empty()) File_CreateDirectoriesForPath(path);
    return Finish(index, path, LoadSave_fopenBuffered(path.c_str(), "w"), 2);
}

int TextFile_OpenAppend(const char* name) {
    int index = TakeFreeEntry();
    if (index < 0) return -1;
    std::string path;
    LoadSave_ResolveSavePath(path, name);
    if (!path.empty()) {
        File_CreateDirectoriesForPath(path);
        // A file only the bundle has is first copied into the save area, so the appended text
        // follows the bundle's contents.
        std::string bundlePath;
        if (!LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name) &&
            LoadSave_ResolveBundlePath(bundlePath, name) == 0) {
            LoadSave_BufferedFile* source = LoadSave_fopenBuffered(bundlePath.c_str(), "rb");
            LoadSave_BufferedFile* copy = LoadSave_fopenBuffered(path.c_str(), "wb");
            if (source && copy) {
                copy->buffer->WriteData(source->buffer->m_pData, 1, source->buffer->m_Size);
            }
            // The copy must be closed before the path is opened for appending below, since closing
            // is what puts its bytes on disk. Each side is closed on its own because either open
            // may have failed.
            if (copy) LoadSave_fcloseBuffered(copy);
            if (source) LoadSave_fcloseBuffered(source);
        }
    }
    return Finish(index, path, LoadSave_fopenBuffered(path.c_str(), "a+"), 2);
}

int TextFile_OpenFromString(const char* text) {
    int index = TakeFreeEntry();
    if (index < 0) return -1;
    if (!text) {
        OutputConsole->Output("ERROR!!! :: wrong type for filename\n");
        return -1;
    }
    return Finish(index, "FileFromString", LoadSave_fopenFromMemory(text, std::strlen(text)), 1);
}

void TextFile_Close(int handle) {
    if (handle < 1 || handle >= kTextFileCount) {
        Error_Report("Trying to close text file that has not been opened.", false);
        return;
    }
    TextFileEntry& entry = g_TextFiles[handle];
    // An entry in range that is already closed is passed over without a report; only a number
    // outside 1 to 31 is an error.
    if (entry.state != 0 && entry.handle) {
        entry.path.clear();
        LoadSave_fcloseBuffered(entry.handle);
        entry.handle = nullptr;
    }
    entry.state = 0;
}

// With "ab\r\nc" the first call returns "ab" and leaves the position on the CR. Further calls
// return an empty string from the same place until TextFile_ReadLn takes the line end.
std::optional<std::string> TextFile_ReadString(int handle) {
    LoadSave_BufferedFile* file = ForReading(handle);
    if (!file) return std::nullopt;
    std::string text;
    while (true) {
        int c = LoadSave_fgetcBuffered(file);
        if (c == -1) break;
        if (c == '\r' || c == '\n') {
            --file->buffer->m_Position;  // the line end stays for file_text_readln
            break;
        }
        if (c == 0xFF) continue;
        text += static_cast<char>(c);
    }
    return text;
}

std::optional<std::string> TextFile_ReadLn(int handle) {
    LoadSave_BufferedFile* file = ForReading(handle);
    if (!file) return std::nullopt;
    std::string text;
    // The end is tested before each read, so at the end of the file the result is an empty string,
    // not nullopt. A last line without LF comes back as it stands: "x\ny" gives "x\n", then "y",
    // then "".
    while (!LoadSave_feofBuffered(file)) {
        int c = LoadSave_fgetcBuffered(file);
        text += static_cast<char>(c);
        if (c == '\n') break;
    }
    return text;
}

std::optional<double> TextFile_ReadReal(int handle) {
    LoadSave_BufferedFile* file = ForReading(handle);
    if (!file) return std::nullopt;
    // Starts at 0 so that a scan that stores nothing still gives a defined result.
    double value = 0.0;
    LoadSave_fscanRealBuffered(file, &value);
    return value;
}

std::optional<bool> TextFile_Eof(int handle) {
    LoadSave_BufferedFile* file = ForReading(handle);
    if (!file) return std::nullopt;
    return LoadSave_feofBuffered(file);
}

std::optional<bool> TextFile_Eoln(int handle) {
    LoadSave_BufferedFile* file = ForReading(handle);
    if (!file) return std::nullopt;
    return LoadSave_feolnBuffered(file);
}

void TextFile_WriteString(int handle, const char* text) {
    if (LoadSave_BufferedFile* file = ForWriting(handle)) LoadSave_fputsBuffered(file, text);
}

void TextFile_WriteReal(int handle, double value) {
    LoadSave_BufferedFile* file = ForWriting(handle);
    if (!file) return;
    char text[64];
    // Six significant digits are kept: 1234567 becomes "1.23457e+06 ". The blank keeps consecutive
    // numbers apart.
    std::snprintf(text, sizeof text, "%g ", value);
    LoadSave_fputsBuffered(file, text);
}

void TextFile_WriteLn(int handle) {
    if (LoadSave_BufferedFile* file = ForWriting(handle)) LoadSave_fputsBuffered(file, "\r\n");
}
