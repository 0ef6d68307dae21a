#pragma once
// Hardware mappings: for one joystick model, which raw button, axis or hat is the standard A button,
// the left stick's x axis and so on, in the text format of the game controller database
// ("GUID,name,a:b0,leftx:a0,...,platform:Linux,"). The database holds the built-in lines, the lines
// of "gamecontrollerdb.txt" and the mapping of SDL_GAMECONTROLLERCONFIG, newest first; scripts add
// and test more. Mappings apply to the raw joysticks of pad slots 4..11.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Platform codes of a mapping line; this system runs as Linux.
constexpr int32_t kMappingPlatformWindows = 0;
constexpr int32_t kMappingPlatformMac = 1;
constexpr int32_t kMappingPlatformAndroid = 4;
constexpr int32_t kMappingPlatformLinux = 6;
constexpr int32_t kMappingPlatformRunning = kMappingPlatformLinux;

constexpr int kMappingEntryCount = 21;
constexpr int kMappedButtonCount = 17;  // entries 0..15 and "back" as button 16
constexpr int kMappedAxisCount = 4;

enum class MappingSource : int32_t { None = 0, Axis = 1, Button = 2, Hat = 3 };

struct GamepadMappingEntry {
    MappingSource kind = MappingSource::None;
    int32_t index = -1;
    int32_t hatMask = 0;
    int32_t signFlags = 0;  // 1 leading "+", 2 leading "-", 4 trailing "~"; kept, not applied
};

struct GamepadMapping {
    std::string guid;
    std::string name;
    int32_t platform = kMappingPlatformRunning;
    bool inDatabase = false;
    GamepadMappingEntry entries[kMappingEntryCount];

    // The mapping as one line, ending with a comma.
    std::string ToString() const;
};

// Parses one mapping line into a mapping outside the database; null when the text has fewer than
// two commas.
std::unique_ptr<GamepadMapping> GamepadMapping_Parse(const std::string& line);
// Adds every mapping line of a database text; the number added. Lines starting with "#" are skipped;
// a line that is not a mapping logs "Unable to parse mapping string - <line>".
int GamepadMapping_ParseDatabase(const std::string& text);
// Adds one line; false (and the log line) when it is not a mapping.
bool GamepadMapping_AddFromString(const std::string& line);
// Reads the file from the save area, else from the game's folder, as a database text; 0 when
// neither has it.
int GamepadMapping_LoadFile(const char* name);
// The newest database mapping for the running platform whose GUID equals the text, ignoring case.
const GamepadMapping* GamepadMapping_FindByGuid(const std::string& guid);
// Every database mapping as text, each followed by "\n", newest first.
std::string GamepadMapping_DatabaseText();
// Loads the built-in lines, "gamecontrollerdb.txt" and SDL_GAMECONTROLLERCONFIG, in that order.
void GamepadMapping_LoadStartUpDatabase();
void GamepadMapping_ClearDatabase();

// Raw values of one poll, and the mapped arrays built from them: 17 mapped buttons then the raw
// buttons no entry used; 4 mapped axes then the raw axes no entry used.
void GamepadMapping_Apply(const GamepadMapping& mapping, const std::vector<float>& rawButtons,
                          const std::vector<float>& rawAxes, const std::vector<int32_t>& rawHats,
                          std::vector<float>& buttons, std::vector<float>& axes);
