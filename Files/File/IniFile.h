#pragma once
// An ini file held whole in memory: parsed when opened, read and written in memory, and written
// back into the save area as a whole when flushed. Both games keep their progress in ini files.
//
// The text format: "[section]" lines and "key=value" lines; "#" and ";" start comments; values
// may be quoted with " or '. New sections and keys go in front of their lists, so a file read and
// written back has its sections, and the keys of each section, in reverse order. Written values
// are always double-quoted. Names are compared byte by byte, case-sensitively.

#include <list>
#include <optional>
#include <string>

struct IniKey {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string name;
    std::list<IniKey> keys;  // newest first
};

class IniFile {
public:
    IniFile() = default;                 // unnamed: never written to disk
    explicit IniFile(const char* name);  // parses the file by the save-area lookup order
    void SetText(const char* text);      // parses a copy of a text (null counts as empty)

    const std::optional<std::string>& Name() const { return m_name; }
    bool Changed() const { return m_changed; }
    const std::list<IniSection>& Sections() const { return m_sections; }

    IniSection* FindSection(const char* section);
    IniKey* FindKey(const char* section, const char* key);
    const char* ReadString(const char* section, const char* key, const char* fallback);
    int ReadInt(const char* section, const char* key, int fallback);
    // Section "SYSTEM_COMMAND" is a command: key "INI_FILE_FLUSH" with value "NOW" flushes at once.
    bool WriteString(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);

    // The file text; a changed, named file is written into the save area. The changed flag is
    // cleared only when the write succeeded, so a failed save is tried again by the next flush.
    std::string Flush();
    // The file text as Flush builds it.
    std::string Text() const;

private:
    void Parse(const std::string& text);

    std::optional<std::string> m_name;
    std::list<IniSection> m_sections;  // newest first
    bool m_changed = false;
};
