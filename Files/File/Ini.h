#pragma once
// The one current ini file of the ini_ built-ins, and the entry points that compiled game code
// calls directly. Each reports what the script did wrong through the script-error reporter and
// returns the fallback or nothing; the built-ins only convert their arguments.

#include <optional>
#include <string>

class IniFile;

// A null or empty name keeps the current file. Otherwise the current file is flushed (written
// when changed) and the named file becomes current.
void Ini_OpenFile(const char* name);
// Flushes the current file and makes an unnamed one over the text current.
void Ini_OpenFromString(const char* text);
// Flushes and closes the current file; its text, or the empty text when none was open.
std::string Ini_Close();
IniFile* Ini_Current();

std::optional<std::string> Ini_ReadString(const char* section, const char* key, const char* fallback);
double Ini_ReadReal(const char* section, const char* key, double fallback);
void Ini_WriteString(const char* section, const char* key, const char* value);
void Ini_WriteReal(const char* section, const char* key, double value);  // "%f"
std::optional<bool> Ini_KeyExists(const char* section, const char* key);
std::optional<bool> Ini_SectionExists(const char* section);
void Ini_KeyDelete(const char* section, const char* key);
void Ini_SectionDelete(const char* section);
