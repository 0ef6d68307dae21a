#pragma once
// The game's option settings: their defaults, the options chunk of the game data file, the
// runner's keys of options.ini, and the message box that reports start-up failures.

#include <cstdint>
#include <vector>

struct OptionsChunk;
class IniFile;

// The option bits a game has without an options chunk: show the cursor (4), Alt+Enter switches full
// screen (9) and the kept bits 10 to 14, 16 and 18.
constexpr uint32_t kDefaultOptionBits = 1u << 4 | 1u << 9 | 0x1Fu << 10 | 1u << 16 | 1u << 18;

struct GameOptions {
    bool startFullScreen = false;
    bool interpolate = false;
    bool newAudio = false;
    bool showCursor = true;
    bool changeDisplayMode = false;
    int32_t colourDepth = 0;
    int32_t resolution = 0;
    int32_t frequency = 0;
    bool altEnterSwitchesFullScreen = true;
    bool freezeWhenInactive = false;
    bool useCollisionTree = false;
    bool collisionTreeCompat = false;
    bool openFileAccess = false;
    uint32_t windowColour = 0xFFFFFFFF;  // the stored RGB with alpha 0xFF
    uint32_t bits = kDefaultOptionBits;  // every option bit as read, for the settings only kept
    int32_t value16 = 100;
    int32_t value36 = 0;
    int32_t value40 = 0;
    int32_t value56 = 255;
    const char* optionText = nullptr;
    std::vector<const char*> constantNames;  // texts inside the game data file
    std::vector<const char*> constantValues;
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    bool hasDrawColour = false;
    uint32_t drawColour = 0;  // also the draw colour a game starts with
};

extern GameOptions g_Options;

// options.ini's "DEFAULT" section: the orientation lock (kept; nothing locks on this platform).
struct IniDefaults {
    int32_t orientLandscape = 0, orientLandscapeFlipped = 0, orientPortrait = 0, orientPortraitFlipped = 0;
};
extern IniDefaults g_IniDefaults;

// The defaults of every option; the load pass sets them before it reads the chunks.
void Options_SetDefaults();

// Applies a parsed options chunk. False (nothing set) for a new-layout chunk whose version is not
// 2. The newer engine model counts the two collision-tree bits as set; -inawindow clears full screen.
bool Options_Load(const OptionsChunk& chunk, bool newerModel, bool inAWindow);

// options.ini: section "Windows" (vertex-buffer method, alternate sync, sleep margin), then, for
// Options_ReadIni, section "DEFAULT" (orientation, debug overlay, trace). Switches given on the
// command line win over the file.
void Options_ReadIniWindows(IniFile* ini);
void Options_ReadIni(IniFile* ini);

// The caption of every message box: the game's display name.
void Dialog_SetCaption(const char* caption);
// Shows a text in a top-most box with one OK button and returns the button (1). Under -headless
// the text goes to the release console instead.
int Dialog_MessageBox(const char* text);
