/*
 * Keeps a ranked table of scores in memory and moves it to and from a small binary file. Insertion
 * keeps the entries in descending order and raises a shared changed flag, which is what lets a
 * save go ahead. Loading parses into a scratch array and then moves the accepted entries over the
 * table, while encoding walks the table and fills in the total length last. Loading, writing and
 * resetting lower the flag; clearing does not touch it.
 */
#include "Files/Run/HighScore.h"

#include <cstring>
#include <optional>

#include "Files/File/LoadSave.h"

HighScoreSettings g_HighScoreSettings;

namespace {

constexpr char kFileName[] = "hiscore.dat";
constexpr uint8_t kPadding = 0xF0;

struct Entry {
    // Absent and empty names both encode as length 0, so an empty name comes back absent after a
    // reload.
    std::optional<std::string> name;
    int32_t score = 0;
};

Entry g_entries[kHighScoreEntries];
bool g_changed = false;

void PutInt(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads a little-endian int32 at the position when all four bytes lie inside the data.
bool GetInt(const std::string& data, size_t& at, int32_t& value) {
    // The first test keeps the unsigned subtraction in the second from wrapping round to a huge
    // value.
    if (at > data.size() || data.size() - at < 4) return false;
    uint32_t v = 0;
    // The inner cast stops a byte such as 0xF0 from being sign-extended where char is signed,
    // which would set all the higher bits.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(data[at + i])) << (8 * i);
    value = static_cast<int32_t>(v);
    at += 4;
    return true;
}

// Rounds up to a multiple of 4: 5 gives 8, 4 stays 4 and 0 stays 0.
size_t Padded(size_t n) { return (n + 3) & ~size_t(3); }

}  // namespace

void HighScore_Add(const char* name, int32_t score) {
    int place = 0;
    while (place < kHighScoreEntries && g_entries[place].score >= score) ++place;
    if (place == kHighScoreEntries) return;
    // Moving from the bottom up drops the last entry and overwrites no entry before it has been
    // moved down.
    for (int i = kHighScoreEntries - 1; i > place; --i) g_entries[i] = std::move(g_entries[i - 1]);
    g_entries[place] = Entry{name ? std::optional<std::string>(name) : std::nullopt, score};
    g_changed = true;
}

void HighScore_Clear() {
    for (Entry& entry : g_entries) entry = Entry{g_HighScoreSettings.defaultName, 0};
}

const char* HighScore_GetName(int position) {
    if (position < 1 || position > kHighScoreEntries) return nullptr;
    const Entry& entry = g_entries[position - 1];
    return entry.name ? entry.name->c_str() : nullptr;
}

int32_t HighScore_GetValue(int position) {
    return position >= 1 && position <= kHighScoreEntries ? g_entries[position - 1].score : 0;
}

bool HighScore_Changed() { return g_changed; }

void HighScore_Show() {}

void HighScore_LoadFile(const std::string& path) {
    g_changed = false;
    std::string data;
    if (!LoadSave_ReadWholeFile(path, data)) return;
    size_t at = 0;
    int32_t total = 0;
    if (data.size() < 8 || std::memcmp(data.data(), "HISC", 4) != 0) return;
    at = 4;
    GetInt(data, at, total);
    // The total may be smaller than the file but not larger; the field reads below are bounded by
    // the real size, not by this number.
    if (total < 0 || static_cast<size_t>(total) > data.size()) return;
    // Every field is read against the file's real end before anything replaces the table.
    Entry read[kHighScoreEntries];
    int count = 0;
    for (; count < kHighScoreEntries; ++count) {
        int32_t length = 0;
        if (!GetInt(data, at, length)) return;
        if (length < 0 || length > kHighScoreMaxName) break;  // the entries before it are kept
        if (data.size() - at < Padded(static_cast<size_t>(length))) return;
        if (length > 0) read[count].name = data.substr(at, static_cast<size_t>(length));
        at += Padded(static_cast<size_t>(length));
        if (!GetInt(data, at, read[count].score)) return;
    }
    for (int i = 0; i < count; ++i) g_entries[i] = std::move(read[i]);
}

std::vector<uint8_t> HighScore_Encode() {
    std::vector<uint8_t> out = {'H', 'I', 'S', 'C'};
    // Holds the place of the total length, which is known only once every entry is out.
    PutInt(out, 0);
    for (const Entry& entry : g_entries) {
        const std::string name = entry.name.value_or("");
        PutInt(out, static_cast<int32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        out.resize(out.size() + (Padded(name.size()) - name.size()), kPadding);
        PutInt(out, entry.score);
    }
    const uint32_t total = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(total >> (8 * i));
    return out;
}

void HighScore_WriteFile(const std::string& path) {
    const std::vector<uint8_t> bytes = HighScore_Encode();
    File_CreateDirectoriesForPath(path);
    LoadSave_ReplaceFile(path, bytes.data(), bytes.size());
    g_changed = false;
}

void HighScore_Load() {
    std::string path;
    if (LoadSave_ResolveSavePath(path, kFileName) == 0 && !path.empty()) HighScore_LoadFile(path);
}

void HighScore_Save() {
    if (!g_changed) return;
    std::string path;
    if (LoadSave_ResolveSavePath(path, kFileName) == 0 && !path.empty()) HighScore_WriteFile(path);
}

void HighScore_Reset() {
    // The settings come first because clearing copies the default name out of them.
    g_HighScoreSettings = HighScoreSettings{};
    HighScore_Clear();
    g_changed = false;
}
