#pragma once
// The legacy one-file built-ins (file_open_read … file_writeln): one file at a time in entry 0 of
// the text-file table. Names go through the same sandbox as every other file: reads follow the
// save-area lookup order and writes land in the save area, written as a whole on close.

#include <optional>
#include <string>

void LegacyFile_OpenRead(const char* name);
void LegacyFile_OpenWrite(const char* name);
void LegacyFile_OpenAppend(const char* name);
void LegacyFile_Close();
std::optional<std::string> LegacyFile_ReadString();  // up to CR or LF (consumed, not kept), 1023 bytes
std::optional<std::string> LegacyFile_ReadLn();      // up to and including LF, 1023 bytes
std::optional<double> LegacyFile_ReadReal();
std::optional<bool> LegacyFile_Eof();
void LegacyFile_WriteString(const char* text);
void LegacyFile_WriteReal(double value);  // "%10.4f"
void LegacyFile_WriteLn();                // CR LF
