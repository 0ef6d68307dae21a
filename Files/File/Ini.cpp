/*
 * Keeps one current ini file for the whole program and passes each read, write and delete on to
 * it. Opening or closing first flushes the file that was current, then drops it. Calls made with
 * nothing open report a script error and return the fallback, nullopt or nothing.
 */
#include "Files/File/Ini.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Files/Base/ErrorReport.h"
#include "Files/File/IniFile.h"

namespace {

std::unique_ptr<IniFile>& Current() {
    static std::unique_ptr<IniFile> current;
    return current;
}

void FlushAndDrop() {
    if (Current()) Current()->Flush();
    Current().reset();
}

IniFile* ForReading() {
    if (!Current()) Error_Report("Trying to read from undefined INI file", false);
    return Current().get();
}

}  // namespace

void Ini_OpenFile(const char* name) {
    if (!name || !*name) return;
    // The flush has to come before the new file is read, so that reopening the same name sees the
    // values just written.
    FlushAndDrop();
    Current() = std::make_unique<IniFile>(name);
}

void Ini_OpenFromString(const char* text) {
    FlushAndDrop();
    Current() = std::make_unique<IniFile>();
    Current()->SetText(text);
}

std::string Ini_Close() {
    if (!Current()) return std::string();
    // The text is taken before the reset, which destroys the file it comes from.
    std::string text = Current()->Flush();
    Current().reset();
    return text;
}

IniFile* Ini_Current() { return Current().get(); }

std::optional<std::string> Ini_ReadString(const char* section, const char* key, const char* fallback) {
    IniFile* ini = ForReading();
    if (!ini) return std::nullopt;
    const char* value = ini->ReadString(section, key, fallback);
    // A missing key with a null fallback gives null, which std::string cannot be built from.
    return std::string(value ? value : "");
}

double Ini_ReadReal(const char* section, const char* key, double fallback) {
    IniFile* ini = ForReading();
    if (!ini) return fallback;
    IniKey* found = ini->FindKey(section, key);
    // The fallback covers only a missing key; a value that is not a number gives 0.
    return found ? std::atof(found->value.c_str()) : fallback;
}

void Ini_WriteString(const char* section, const char* key, const char* value) {
    if (!Current()) {
        Error_Report("Trying to write to undefined INI file", false);
        return;
    }
    Current()->WriteString(section, key, value);
}

void Ini_WriteReal(const char* section, const char* key, double value) {
    char text[512];
    // Six decimals are kept, so 0.1234567 is stored as 0.123457. The largest double has 309 digits
    // before the point, which fits.
    std::snprintf(text, sizeof text, "%f", value);
    Ini_WriteString(section, key, text);
}

std::optional<bool> Ini_KeyExists(const char* section, const char* key) {
    IniFile* ini = ForReading();
    // nullopt means no file is open, which callers can tell from false, a key that is not there.
    if (!ini) return std::nullopt;
    return ini->FindKey(section, key) != nullptr;
}

std::optional<bool> Ini_SectionExists(const char* section) {
    IniFile* ini = ForReading();
    if (!ini) return std::nullopt;
    return ini->FindSection(section) != nullptr;
}

void Ini_KeyDelete(const char* section, const char* key) {
    if (!Current()) {
        Error_Report("Trying to change undefined INI file", false);
        return;
    }
    Current()->DeleteKey(section, key);
}

void Ini_SectionDelete(const char* section) {
    if (!Current()) {
        Error_Report("Trying to change undefined INI file", false);
        return;
    }
    Current()->DeleteSection(section);
}
