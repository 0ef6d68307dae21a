#pragma once
// Writes the JSON text of a data description from a game's own generator: the games' stand-in data
// files are made by a program that includes the game's manifest and emits chunk by chunk, so each
// game shares this writer instead of a text template. Output order is the order of the calls.

#include <cstdio>
#include <string>
#include <vector>

class DescriptionText {
public:
    // A JSON object or array, written as "{" / "[" with its members separated by commas.
    void Open(const char* brackets) {
        Begin();
        m_text += brackets[0];
        m_first.push_back(true);
    }
    void Close(const char* brackets) {
        m_text += brackets[1];
        m_first.pop_back();
    }
    // "key": then the next value.
    void Key(const char* key) {
        Begin();
        m_text += '"';
        m_text += key;
        m_text += "\": ";
        m_pendingValue = true;
    }
    void Number(double value) {
        Begin();
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        m_text += buffer;
    }
    void Integer(long long value) {
        Begin();
        m_text += std::to_string(value);
    }
    void Bool(bool value) {
        Begin();
        m_text += value ? "true" : "false";
    }
    void Null() {
        Begin();
        m_text += "null";
    }
    void String(const std::string& value) {
        Begin();
        m_text += '"';
        for (char c : value) {
            if (c == '"' || c == '\\') m_text += '\\';
            if (c == '\n') {
                m_text += "\\n";
                continue;
            }
            m_text += c;
        }
        m_text += '"';
    }
    // Members in one call: Field("width", 32).
    void Field(const char* key, double value) {
        Key(key);
        Number(value);
    }
    void Field(const char* key, int value) {
        Key(key);
        Integer(value);
    }
    void Field(const char* key, bool value) {
        Key(key);
        Bool(value);
    }
    void Field(const char* key, const char* value) {
        Key(key);
        String(value);
    }
    void Field(const char* key, const std::string& value) {
        Key(key);
        String(value);
    }
    // A line break between large entries keeps the text readable and diffs small.
    void Newline() { m_text += '\n'; }

    const std::string& Text() const { return m_text; }
    // Writes beside the target and renames into place, so a failed run leaves the old file.
    bool WriteFile(const std::string& path) const {
        const std::string temporary = path + ".tmp";
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        if (!file) return false;
        const bool written = std::fwrite(m_text.data(), 1, m_text.size(), file) == m_text.size();
        if (std::fclose(file) != 0 || !written) return false;
        return std::rename(temporary.c_str(), path.c_str()) == 0;
    }

private:
    void Begin() {
        if (m_pendingValue) {
            m_pendingValue = false;
            return;
        }
        if (m_first.empty()) return;
        if (!m_first.back()) m_text += ", ";
        m_first.back() = false;
    }

    std::string m_text;
    std::vector<bool> m_first;
    bool m_pendingValue = false;
};
