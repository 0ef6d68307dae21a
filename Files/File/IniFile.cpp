/*
 * Turns ini text into sections and keys held in memory, answers lookups and edits there, and
 * writes the whole text back on a flush. New entries go to the front of their list and lookups
 * take the first match, so the last of several equal names in a file wins. Writing runs front to
 * back, so sections and keys come out in the reverse of the order they were read in. Edits set a
 * changed flag, and a flush writes a save file only when that flag is set and the file has a name.
 */
#include "Files/File/IniFile.h"

#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"

namespace {

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == ';'; }

// One pass over a file's text.
class IniParser {
public:
    explicit IniParser(const std::string& text) : m_text(text) {
        // Skips a UTF-8 byte order mark. The casts matter where char is signed, as 0xEF would
        // otherwise compare as a negative number.
        if (m_text.size() > 2 && static_cast<unsigned char>(m_text[0]) == 0xEF &&
            static_cast<unsigned char>(m_text[1]) == 0xBB && static_cast<unsigned char>(m_text[2]) == 0xBF)
            m_pos = 3;
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return m_text[m_pos]; }

    // Blanks and comments; a comment runs to the end of its line and counts as a line.
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(Peek())) {
            if (Peek() == '#' || Peek() == ';') {
                while (!AtEnd() && Peek() != '\r' && Peek() != '\n') ++m_pos;
                // Counted without waiting for a line break, so a value that is only a comment
                // looks as if it began on a later line. The break is then counted again, which
                // does not matter because ParseKey only asks whether the count changed.
                ++m_line;
                continue;
            }
            if (Peek() == '\n') ++m_line;
            ++m_pos;
        }
    }

    // "[name]": false when there is no "[" or no "]" after it (the parse then ends).
    bool ParseSection(std::string& name) {
        SkipBlanks();
        // The search passes over whatever stands before the bracket, so text ahead of the first
        // section is ignored.
        size_t open = m_text.find('[', m_pos);
        if (open == std::string::npos) return false;
        size_t close = m_text.find(']', open + 1);
        if (close == std::string::npos) return false;
        name = m_text.substr(open + 1, close - open - 1);
        m_pos = close + 1;
        return true;
    }

    // Dropped means a key without a value, after which parsing goes on; None means no key starts
    // here, because a section or the end comes next.
    enum class KeyResult { Key, Dropped, None };

    KeyResult ParseKey(std::string& key, std::string& value) {
        SkipBlanks();
        if (AtEnd() || Peek() == '[') return KeyResult::None;
        size_t equals = m_text.find('=', m_pos);
        if (equals == std::string::npos) {
            // Without another "=" there can be no more keys; moving to the end makes the loop in
            // Parse stop.
            m_pos = m_text.size();
            return KeyResult::None;
        }
        size_t keyEnd = equals;
        while (keyEnd > m_pos && IsBlank(m_text[keyEnd - 1])) --keyEnd;
        key = m_text.substr(m_pos, keyEnd - m_pos);
        m_pos = equals + 1;

        // A value that starts on a later line (or is only a comment) means there is none.
        const int line = m_line;
        SkipBlanks();
        // For "a=" followed by "b=2" on the next line, skipping blanks raises the line count, so a
        // is dropped and the position is already at b.
        if (m_line != line) return KeyResult::Dropped;

        if (!AtEnd() && (Peek() == '"' || Peek() == '\'')) {
            // Inside quotes, spaces, ";" and "#" belong to the value. Only the same quote
            // character or the end of the line closes it, and the rest of the line after a closing
            // quote is skipped.
            const char quote = Peek();
            const size_t start = ++m_pos;
            while (!AtEnd() && Peek() != quote && Peek() != '\r' && Peek() != '\n') ++m_pos;
            value = m_text.substr(start, m_pos - start);
            if (!AtEnd() && Peek() == quote) {
                while (!AtEnd() && Peek() != '\r' && Peek() != '\n') ++m_pos;
            }
            return KeyResult::Key;
        }
        // Unquoted values stop at a comment and lose trailing spaces and tabs: "a = 5 ; note"
        // gives "5".
        const size_t start = m_pos;
        while (!AtEnd() && Peek() != '\r' && Peek() != '\n' && Peek() != ';' && Peek() != '#') ++m_pos;
        size_t end = m_pos;
        while (end > start && (m_text[end - 1] == ' ' || m_text[end - 1] == '\t')) --end;
        value = m_text.substr(start, end - start);
        return KeyResult::Key;
    }

private:
    // Held by reference, so the text must outlive the parser.
    const std::string& m_text;
    size_t m_pos = 0;
    int m_line = 0;
};

}  // namespace

IniFile::IniFile(const char* name) : m_name(name ? name : "") {
    std::string text;
    // Flushed changes go to a save file, so that copy is preferred over the one in the bundle.
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_LoadSaveFile(name, text);
    } else {
        LoadSave_LoadBundleFile(name, text);
    }
    Parse(text);
}

void IniFile::SetText(const char* text) {
    // Parse only adds sections, so the old ones must go first.
    m_sections.clear();
    Parse(text ? std::string(text) : std::string());
}

void IniFile::Parse(const std::string& text) {
    IniParser parser(text);
    std::string name;
    // Keys need a section to belong to; text without one leaves the file empty.
    if (!parser.ParseSection(name)) return;
    m_sections.push_front(IniSection{name, {}});
    IniSection* current = &m_sections.front();
    std::string key, value;
    while (!parser.AtEnd()) {
        switch (parser.ParseKey(key, value)) {
            case IniParser::KeyResult::Key: current->keys.push_front(IniKey{key, value}); break;
            case IniParser::KeyResult::Dropped: break;
            case IniParser::KeyResult::None:
                // Stops at the end of the text or at a section whose bracket is never closed,
                // keeping what was read so far.
                if (parser.AtEnd() || parser.Peek() != '[' || !parser.ParseSection(name)) return;
                m_sections.push_front(IniSection{name, {}});
                current = &m_sections.front();
                break;
        }
    }
}

// When two sections share a name, only the one nearest the front is searched. The pointer is good
// until that section is deleted or the text replaced.
IniSection* IniFile::FindSection(const char* section) {
    if (!section) return nullptr;
    for (IniSection& s : m_sections)
        if (s.name == section) return &s;
    return nullptr;
}

IniKey* IniFile::FindKey(const char* section, const char* key) {
    IniSection* s = FindSection(section);
    if (!s || !key) return nullptr;
    for (IniKey& k : s->keys)
        if (k.key == key) return &k;
    return nullptr;
}

const char* IniFile::ReadString(const char* section, const char* key, const char* fallback) {
    IniKey* k = FindKey(section, key);
    // The pointer refers to the stored value, so it must be copied before the key is changed or
    // deleted.
    return k ? k->value.c_str() : fallback;
}

int IniFile::ReadInt(const char* section, const char* key, int fallback) {
    IniKey* k = FindKey(section, key);
    // Parsing stops at the first character that is not a digit: "12abc" gives 12, and text without
    // a leading number gives 0, not the fallback.
    return k ? static_cast<int>(std::strtol(k->value.c_str(), nullptr, 10)) : fallback;
}

bool IniFile::WriteString(const char* section, const char* key, const char* value) {
    const bool command = section && std::strcmp(section, "SYSTEM_COMMAND") == 0;
    // The format has no way to write a line break inside a value: the reader would end the value
    // there and join the rest to the next key, losing it. Such a value is refused and nothing changes.
    if (!command && section && key && value && std::strpbrk(value, "\r\n")) {
        ReleaseConsole->Output(
            "ini_write_string: the value of key \"%s\" in section \"%s\" holds a line break, "
            "which an ini file cannot keep; the key is left as it was\n",
            key, section);
        return false;
    }
    // Set before the command check, so that the flush command writes the file even when no key was
    // changed.
    m_changed = true;
    if (command) {
        // Keys of the command section are never stored; this one pair triggers a flush, and others
        // do nothing.
        if (key && value && std::strcmp(key, "INI_FILE_FLUSH") == 0 && std::strcmp(value, "NOW") == 0) Flush();
        return true;
    }
    if (!section || !key) return false;
    IniKey* k = FindKey(section, key);
    if (!k) {
        IniSection* s = FindSection(section);
        if (!s) {
            m_sections.push_front(IniSection{section, {}});
            s = &m_sections.front();
        }
        // The key is added empty and filled below, so new and existing keys share one assignment.
        s->keys.push_front(IniKey{key, ""});
        k = &s->keys.front();
    }
    k->value = value ? value : "";
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key) {
    IniSection* s = FindSection(section);
    if (!s || !key) return false;
    for (auto it = s->keys.begin(); it != s->keys.end(); ++it) {
        if (it->key == key) {
            s->keys.erase(it);
            m_changed = true;
            return true;
        }
    }
    return false;
}

bool IniFile::DeleteSection(const char* section) {
    if (!section) return false;
    // Removes the first match only; another section of the same name further back is then the one
    // lookups find.
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        if (it->name == section) {
            m_sections.erase(it);
            m_changed = true;
            return true;
        }
    }
    return false;
}

std::string IniFile::Text() const {
    std::string text;
    for (const IniSection& s : m_sections) {
        text += "[" + s.name + "]\r\n";
        // Values are written in double quotes, so that spaces at either end and the comment
        // characters survive the next read.
        for (const IniKey& k : s.keys) text += k.key + "=\"" + k.value + "\"\r\n";
    }
    return text;
}

std::string IniFile::Flush() {
    std::string text = Text();
    // The flag is cleared only after a successful write, so a failed one is tried again at the
    // next flush. The text is returned either way.
    if (m_changed && m_name && LoadSave_WriteSaveFile(m_name->c_str(), text.data(), text.size())) m_changed = false;
    return text;
}
