#pragma once
// The general header chunk ("GEN8"; "GEN7" and "GENL" share its layout) as plain values.

#include <cstdint>
#include <vector>

#include "Files/File/GameFileReader.h"

// The display name of a game whose header names none.
inline constexpr const char* kDefaultDisplayName = "Made with Zandrel";

// Header flag-word bits that the runner reads.
enum GameHeaderFlag : uint32_t {
    kHeaderFullScreen = 0x1,
    kHeaderKeepAspect = 0x10,
    kHeaderShowCursor = 0x20,
    kHeaderSizeable = 0x40,
    kHeaderSteam = 0x1000,
    kHeaderRoamingSave = 0x2000,
    kHeaderBorderless = 0x4000,
    kHeaderObjectModel = 0x8000,
    kHeaderSplash = 0x10000,
};

// The largest window width or height a header may ask for. Sizes reach the drawing's float
// coordinates, which hold every whole pixel only up to 2^24: a larger size is damage.
inline constexpr int32_t kMaxHeaderWindowExtent = 1 << 24;

struct GameHeader {
    uint8_t debugFlag = 0;
    uint8_t bytecodeVersion = 0;
    const char* configName = nullptr;  // texts point into the file; null when absent
    uint32_t lastInstanceId = 0;
    uint32_t lastTileId = 0;
    uint32_t gameId = 0;
    uint8_t guid[16] = {};  // the 16 bytes copied with the game id
    const char* projectName = nullptr;
    uint32_t modelVersion = 0;
    bool hasWindow = false;  // version 8 on: window size and flag word are present
    int32_t windowWidth = -1;
    int32_t windowHeight = -1;
    uint32_t flags = 0;
    const char* displayName = kDefaultDisplayName;
    uint64_t value104 = 0;        // read from version 11, unused
    uint64_t optionWord = ~0ull;  // all ones below version 12
    uint32_t steamAppId = 0;
    std::vector<int32_t> roomOrder;  // room indices in play order
    bool hasGameSpeed = false;       // version 14 on with the newer model
    float gameSpeed = 0.0f;

    bool NewerModel() const { return modelVersion >= 2; }
};

// Where the room order's count and first index stand for a bytecode version.
struct RoomOrderPlace {
    uint32_t countAt;
    uint32_t listAt;
};
RoomOrderPlace GameHeader_RoomOrderPlace(int bytecodeVersion);

// Reads every field the runner uses. Fails (through the reader) when a field, the room order or a
// named text lies outside the chunk or the file.
bool GameHeader_Parse(ChunkReader& chunk, GameHeader& out);
