/*
 * Turns gamepad mapping text into entries and uses them to rearrange a device's raw inputs into a
 * fixed layout. A line holds a GUID, a name and comma-separated name:value fields, and each value
 * names a raw axis, button or hat. Parsed lines either enter the database, which is searched by
 * GUID, or go straight to the caller, who owns the result. GamepadMapping_Apply then reads the
 * entries by position, so the order of the entry names is shared by parsing, writing and applying.
 */
#include "Files/IO/GamepadMapping.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"

namespace {

// The position matters: 0 to 15 and 20 are button outputs, 16 to 19 axis outputs.
// GamepadMapping_Apply depends on these numbers, so a name cannot be moved here alone.
constexpr const char* kEntryNames[kMappingEntryCount] = {
    "a",     "b",     "x",         "y",          "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger",
    "guide", "start", "leftstick", "rightstick", "dpup",         "dpdown",        "dpleft",      "dpright",
    "leftx", "lefty", "rightx",    "righty",     "back",
};

// Newest first.
std::vector<std::unique_ptr<GamepadMapping>> g_database;

bool SameIgnoringCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        // The casts matter because tolower is undefined for negative values, which a plain char
        // may hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

int32_t PlatformCode(const std::string& value) {
    if (SameIgnoringCase(value, "mac os x")) return kMappingPlatformMac;
    if (SameIgnoringCase(value, "linux")) return kMappingPlatformLinux;
    if (SameIgnoringCase(value, "android")) return kMappingPlatformAndroid;
    // Any other platform name, including a misspelt one, counts as Windows.
    return kMappingPlatformWindows;
}

const char* PlatformName(int32_t code) {
    switch (code) {
        case kMappingPlatformMac: return "Mac OS X";
        case kMappingPlatformAndroid: return "android";
        case kMappingPlatformLinux: return "linux";
        default: return "Windows";
    }
}

int EntryIndex(const std::string& name) {
    for (int i = 0; i < kMappingEntryCount; ++i) {
        if (SameIgnoringCase(name, kEntryNames[i])) return i;
    }
    return -1;
}

// Reads an optional sign, a kind letter and a number. "b3" is button 3, "-a2" is axis 2 with flag
// 2, "a1~" is axis 1 with flag 4, and "h0.4" is hat 0 with mask 4.
void ParseValue(const std::string& value, GamepadMappingEntry& entry) {
    size_t p = 0;
    int32_t flags = 0;
    if (p < value.size() && value[p] == '+')
        flags |= 1, ++p;
    else if (p < value.size() && value[p] == '-')
        flags |= 2, ++p;
    const char kind = p < value.size() ? value[p] : '\0';
    // For a value that is only a sign this points past the terminator, but kind is then '\0' and
    // no branch reads it.
    const char* digits = value.c_str() + p + 1;
    if (kind == 'a') {
        if (p + 2 < value.size() && value[p + 2] == '~') flags |= 4;
        entry = {MappingSource::Axis, std::atoi(digits), 0, flags};
    } else if (kind == 'b') {
        entry = {MappingSource::Button, std::atoi(digits), 0, flags};
    } else if (kind == 'h' && std::strchr(digits, '.')) {
        entry = {MappingSource::Hat, std::atoi(digits), std::atoi(std::strchr(digits, '.') + 1), flags};
    } else {
        ReleaseConsole->Output("Unable to parse gamepad mapping value - %s", value.c_str());
        // The entry is emptied, so a bad value also wipes out an earlier good one for the same
        // name.
        entry = GamepadMappingEntry{};
    }
}

// The value a source gives an output; marks a used raw button or axis.
float SourceValue(const GamepadMappingEntry& entry, bool forButton, const std::vector<float>& rawButtons,
                  const std::vector<float>& rawAxes, const std::vector<int32_t>& rawHats,
                  std::vector<bool>& usedButtons, std::vector<bool>& usedAxes) {
    const int32_t i = entry.index;
    switch (entry.kind) {
        case MappingSource::Axis:
            // The index comes from text and may exceed what this device has; such an input reads
            // as 0.
            if (i < 0 || i >= static_cast<int32_t>(rawAxes.size())) return 0.0f;
            // Maps -1..1 onto 0..1, so -1 gives 0, 0 gives 0.5 and 1 gives 1. It returns before
            // the marking: a raw input is marked only when it feeds an output of its own kind, so
            // this axis still appears among the leftover axes.
            if (forButton) return (rawAxes[i] + 1.0f) / 2.0f;
            usedAxes[i] = true;
            return rawAxes[i];
        case MappingSource::Button:
            if (i < 0 || i >= static_cast<int32_t>(rawButtons.size())) return 0.0f;
            if (forButton) usedButtons[i] = true;
            return rawButtons[i];
        case MappingSource::Hat:
            if (i < 0 || i >= static_cast<int32_t>(rawHats.size())) return 0.0f;
            // One bit of the hat is enough: a hat at 6 with mask 4 gives 1, with mask 1 it gives
            // 0.
            return (rawHats[i] & entry.hatMask) != 0 ? 1.0f : 0.0f;
        case MappingSource::None: break;
    }
    return 0.0f;
}

}  // namespace

std::string GamepadMapping::ToString() const {
    std::string text = guid + "," + name + ",platform:" + PlatformName(platform) + ",";
    for (int i = 0; i < kMappingEntryCount; ++i) {
        const GamepadMappingEntry& e = entries[i];
        switch (e.kind) {
            // Continues the loop, not just the switch, so an unset entry leaves no stray comma.
            case MappingSource::None: continue;
            case MappingSource::Axis: text += std::string(kEntryNames[i]) + ":a" + std::to_string(e.index); break;
            case MappingSource::Button: text += std::string(kEntryNames[i]) + ":b" + std::to_string(e.index); break;
            case MappingSource::Hat:
                text += std::string(kEntryNames[i]) + ":h" + std::to_string(e.index) + "." + std::to_string(e.hatMask);
                break;
        }
        text += ",";
    }
    return text;
}

// Needs two commas, around the name, or returns null. Fields with unknown names or empty values
// are passed over, and a repeated name overwrites the earlier entry.
std::unique_ptr<GamepadMapping> GamepadMapping_Parse(const std::string& line) {
    const size_t first = line.find(',');
    if (first == std::string::npos) return nullptr;
    const size_t second = line.find(',', first + 1);
    if (second == std::string::npos) return nullptr;
    auto mapping = std::make_unique<GamepadMapping>();
    mapping->guid = line.substr(0, first);
    mapping->name = line.substr(first + 1, second - first - 1);
    size_t start = second + 1;
    // Start may equal the length after a trailing comma, as ToString writes; the field is then
    // empty.
    while (start <= line.size()) {
        size_t end = line.find(',', start);
        if (end == std::string::npos) end = line.size();
        const std::string field = line.substr(start, end - start);
        const size_t colon = field.find(':');
        // A field without a colon ends the parse, keeping what was read so far and ignoring the
        // rest of the line.
        if (colon == std::string::npos) break;
        const std::string name = field.substr(0, colon);
        const std::string value = field.substr(colon + 1);
        if (SameIgnoringCase(name, "platform")) {
            mapping->platform = PlatformCode(value);
        } else if (const int index = EntryIndex(name); index >= 0 && !value.empty()) {
            ParseValue(value, mapping->entries[index]);
        }
        start = end + 1;
    }
    return mapping;
}

bool GamepadMapping_AddFromString(const std::string& line) {
    std::unique_ptr<GamepadMapping> mapping = GamepadMapping_Parse(line);
    if (!mapping) {
        ReleaseConsole->Output("Unable to parse mapping string - %s\n", line.c_str());
        return false;
    }
    mapping->inDatabase = true;
    // Inserting at the front lets a newer line win over an older one with the same GUID. Pads may
    // hold pointers to mappings, which survive the shift because the vector moves only the owning
    // pointers.
    g_database.insert(g_database.begin(), std::move(mapping));
    return true;
}

// Returns how many lines were added. Lines starting with # are skipped, and one that fails to
// parse is reported without stopping the others.
int GamepadMapping_ParseDatabase(const std::string& text) {
    int added = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] != '#' && GamepadMapping_AddFromString(line)) ++added;
        // Skips the whole run of line ends, so \r\n pairs and blank lines yield no empty lines.
        start = text.find_first_not_of("\r\n", end);
        if (start == std::string::npos) break;
    }
    return added;
}

int GamepadMapping_LoadFile(const char* name) {
    if (!name) return 0;
    std::string text;
    // The bundle is tried only when the first load fails, so the two files are never merged.
    if (!LoadSave_LoadSaveFile(name, text) && !LoadSave_LoadBundleFile(name, text)) return 0;
    return GamepadMapping_ParseDatabase(text);
}

const GamepadMapping* GamepadMapping_FindByGuid(const std::string& guid) {
    for (const auto& mapping : g_database) {
        // A line for another platform is passed over even if its GUID matches.
        if (mapping->platform == kMappingPlatformRunning && SameIgnoringCase(mapping->guid, guid.c_str())) {
            return mapping.get();
        }
    }
    return nullptr;
}

std::string GamepadMapping_DatabaseText() {
    std::string text;
    for (const auto& mapping : g_database) text += mapping->ToString() + "\n";
    return text;
}

void GamepadMapping_LoadStartUpDatabase() {
    // The runner carries no lines of its own: this platform's controllers come in through the
    // game-controller layer, which has its own database.
    GamepadMapping_LoadFile("gamecontrollerdb.txt");
    // Parsed after the file, so for the same GUID the environment's line is found first.
    if (const char* environment = std::getenv("SDL_GAMECONTROLLERCONFIG")) GamepadMapping_ParseDatabase(environment);
}

// Pointers obtained from GamepadMapping_FindByGuid are invalid after this.
void GamepadMapping_ClearDatabase() { g_database.clear(); }

void GamepadMapping_Apply(const GamepadMapping& mapping, const std::vector<float>& rawButtons,
                          const std::vector<float>& rawAxes, const std::vector<int32_t>& rawHats,
                          std::vector<float>& buttons, std::vector<float>& axes) {
    std::vector<bool> usedButtons(rawButtons.size()), usedAxes(rawAxes.size());
    buttons.assign(kMappedButtonCount, 0.0f);
    for (int b = 0; b < kMappedButtonCount; ++b) {
        // Outputs 0 to 15 match their entries; the next one takes entry 20, since the axes occupy
        // 16 to 19.
        const GamepadMappingEntry& entry = mapping.entries[b < 16 ? b : 20];
        buttons[b] = SourceValue(entry, true, rawButtons, rawAxes, rawHats, usedButtons, usedAxes);
    }
    axes.assign(kMappedAxisCount, 0.0f);
    for (int a = 0; a < kMappedAxisCount; ++a) {
        axes[a] = SourceValue(mapping.entries[16 + a], false, rawButtons, rawAxes, rawHats, usedButtons, usedAxes);
    }
    // Raw buttons that fed no button output are appended in order, so scripts can still reach
    // them. If a three-button device maps only b0 and b2, raw button 1 lands at index
    // kMappedButtonCount.
    for (size_t i = 0; i < rawButtons.size(); ++i) {
        if (!usedButtons[i]) buttons.push_back(rawButtons[i]);
    }
    // Must follow both output loops, as the marks are complete only then.
    for (size_t i = 0; i < rawAxes.size(); ++i) {
        if (!usedAxes[i]) axes.push_back(rawAxes[i]);
    }
}
