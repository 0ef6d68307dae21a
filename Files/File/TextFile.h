#pragma once
// Text files of the file_text_ built-ins, by small integer handle (1 to 31). Each open file is a
// buffered file: read whole when opened, written into the save area as a whole when closed.
// Reads follow the save-area lookup order; writes always go to the save area; lines written end
// in CR LF. Failures are reported as the built-ins report them (script errors or console lines);
// results the built-ins leave undefined come back as nullopt.

#include <optional>
#include <string>

struct LoadSave_BufferedFile;

struct TextFileEntry {
    int state = 0;     // 0 closed, 1 reading, 2 writing
    std::string path;  // resolved path, or "FileFromString"; kept after close
    LoadSave_BufferedFile* handle = nullptr;
};

constexpr int kTextFileCount = 32;  // entry 0 belongs to the legacy file_ built-ins

void File_InitTextTable();
TextFileEntry& TextFile_Entry(int index);  // 0 to 31

// Each gives the handle, or -1.
int TextFile_OpenRead(const char* name);
int TextFile_OpenWrite(const char* name);
int TextFile_OpenAppend(const char* name);
// A read handle over a copy of the text; null (a script value that is not a string) is refused.
int TextFile_OpenFromString(const char* text);
void TextFile_Close(int handle);

std::optional<std::string> TextFile_ReadString(int handle);  // up to CR or LF, which stays
std::optional<std::string> TextFile_ReadLn(int handle);      // up to and including LF
std::optional<double> TextFile_ReadReal(int handle);
std::optional<bool> TextFile_Eof(int handle);
std::optional<bool> TextFile_Eoln(int handle);
void TextFile_WriteString(int handle, const char* text);
void TextFile_WriteReal(int handle, double value);  // "%g "
void TextFile_WriteLn(int handle);
