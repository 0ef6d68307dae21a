/*
 * Holds the game's options and fills them from three sources: built-in defaults, the parsed
 * options chunk and options.ini. Defaults must be set before the chunk is applied, since a refused
 * chunk leaves the settings as they were. The ini readers change command-line settings, the sleep
 * margin and the orientation defaults, and mostly touch a value only if its key is present.
 * Message boxes share a caption that is kept here.
 */
#include "Files/Option/Options.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/File/IniFile.h"
#include "Files/File/LoadSave.h"
#include "Files/Option/GameFileOptions.h"
#include "Files/Base/CommandLineSettings.h"
#include "Platform/Timing.h"
#include "host/dialog/MessageBox.h"

GameOptions g_Options;
IniDefaults g_IniDefaults;

namespace {

std::string g_caption;

// Null counts as empty text and gives 0; parsing stops at the first character that is no digit, so
// "12ab" is 12.
int32_t Decimal(const char* text) { return static_cast<int32_t>(std::strtol(text ? text : "", nullptr, 10)); }

// "True" is 1, "False" 0, any other text its decimal value (non-zero counts as set).
int32_t IniFlag(IniFile& ini, const char* key, int32_t current) {
    const char* text = ini.ReadString("DEFAULT", key, nullptr);
    if (!text) return current;
    if (std::strcmp(text, "True") == 0) return 1;
    if (std::strcmp(text, "False") == 0) return 0;
    return Decimal(text) != 0 ? 1 : 0;
}

// Asks for presence apart from the value, so that a missing key leaves an earlier setting alone
// instead of replacing it with a default.
bool Has(const char* section, IniFile& ini, const char* key) { return ini.FindKey(section, key) != nullptr; }

}  // namespace

void Options_SetDefaults() {
    // Everything but the show-error-dialogs flag, which -noerrors owns for the whole process.
    g_Options = GameOptions{};
    // This flag lives outside g_Options, so assigning fresh options does not clear it.
    g_AbortOnEveryError = false;
}

bool Options_Load(const OptionsChunk& chunk, bool newerModel, bool inAWindow) {
    if (chunk.refused) return false;
    GameOptions& o = g_Options;
    uint32_t bits = chunk.bits;
    if (newerModel) bits |= kOptionCollisionTree | kOptionCollisionCompat;
    // The bits are adjusted before they are stored, so o.bits and the separate flags agree.
    if (inAWindow) bits &= ~kOptionFullScreen;
    o.bits = bits;
    o.startFullScreen = bits & kOptionFullScreen;
    o.interpolate = bits & kOptionInterpolate;
    o.newAudio = bits & kOptionNewAudio;
    o.showCursor = bits & kOptionShowCursor;
    o.changeDisplayMode = bits & kOptionChangeDisplayMode;
    o.altEnterSwitchesFullScreen = bits & kOptionAltEnter;
    o.freezeWhenInactive = bits & kOptionFreezeInactive;
    o.useCollisionTree = bits & kOptionCollisionTree;
    o.collisionTreeCompat = bits & kOptionCollisionCompat;
    o.openFileAccess = bits & kOptionOpenFileAccess;
    g_AbortOnEveryError = bits & kOptionAbortOnError;
    // Whatever the top byte held is replaced by full alpha: 0x00123456 becomes 0xFF123456.
    o.windowColour = (chunk.windowColour & 0xFFFFFF) | 0xFF000000u;
    o.colourDepth = chunk.colourDepth;
    o.resolution = chunk.resolution;
    o.frequency = chunk.frequency;
    o.value16 = chunk.value16;
    o.value36 = chunk.value36;
    o.value40 = chunk.value40;
    o.value56 = chunk.value56 != 0 ? 1 : 0;
    o.optionText = chunk.optionText;
    LoadSave_SetSandboxDisabled(o.openFileAccess);

    // The two "@@" entries are settings, not constants; every other pair is a constant.
    o.constantNames.clear();
    o.constantValues.clear();
    for (const OptionConstant& c : chunk.constants) {
        const char* name = c.name ? c.name : "";
        if (std::strcmp(name, "@@SleepMargin") == 0) {
            Timing_SleepMargin = Decimal(c.value);
        } else if (std::strcmp(name, "@@DrawColour") == 0) {
            o.hasDrawColour = true;
            // Base 0 lets the prefix choose the number system: "0xFF" and "255" give the same
            // colour.
            o.drawColour = static_cast<uint32_t>(std::strtoul(c.value ? c.value : "", nullptr, 0));
        } else {
            // Names and values are parallel lists, matched by index. They keep pointers, so the
            // game data the texts lie in must outlive the options.
            o.constantNames.push_back(name);
            o.constantValues.push_back(c.value ? c.value : "");
            if (std::strcmp(name, "VersionMajor") == 0) o.versionMajor = Decimal(c.value);
            if (std::strcmp(name, "VersionMinor") == 0) o.versionMinor = Decimal(c.value);
        }
    }
    return true;
}

void Options_ReadIniWindows(IniFile* ini) {
    if (!ini) return;
    CommandLineSettings& s = g_CommandLine;
    if (!s.vertexBufferMethodGiven && Has("Windows", *ini, "VertexBufferMethod")) {
        // 0 selects the single buffer, 2 no buffer and 1 neither. Other numbers leave both flags
        // as they are.
        switch (ini->ReadInt("Windows", "VertexBufferMethod", -1)) {
            case 0:
                s.singleBuffer = true;
                s.noBuffer = false;
                break;
            case 1:
                s.singleBuffer = false;
                s.noBuffer = false;
                break;
            case 2:
                s.singleBuffer = false;
                s.noBuffer = true;
                break;
            default: break;
        }
    }
    // A switch that is already on is kept, so the file can turn it on but not off.
    if (!s.manualVsync && Has("Windows", *ini, "AlternateSyncMethod")) {
        s.manualVsync = ini->ReadInt("Windows", "AlternateSyncMethod", 0) != 0;
    }
    if (!s.sleepMarginGiven && Has("Windows", *ini, "SleepMargin")) {
        int margin = ini->ReadInt("Windows", "SleepMargin", 0);
        Timing_SleepMargin = margin < 1 ? 0 : margin;
    }
}

void Options_ReadIni(IniFile* ini) {
    Options_ReadIniWindows(ini);
    if (!ini) return;
    IniDefaults& d = g_IniDefaults;
    d.orientLandscape = IniFlag(*ini, "OrientLandscape", d.orientLandscape);
    d.orientLandscapeFlipped = IniFlag(*ini, "OrientLandscapeFlipped", d.orientLandscapeFlipped);
    d.orientPortrait = IniFlag(*ini, "OrientPortrait", d.orientPortrait);
    d.orientPortraitFlipped = IniFlag(*ini, "OrientPortraitFlipped", d.orientPortraitFlipped);
    // Debug only turns things on; a value of 0 leaves the overlay and the assert handler
    // untouched.
    if (Has("DEFAULT", *ini, "Debug") && ini->ReadInt("DEFAULT", "Debug", 0) != 0) {
        g_CommandLine.debugOverlay = 2;
        g_CommandLine.physicsAssertHandler = true;
    }
    if (Has("DEFAULT", *ini, "Trace")) g_CommandLine.trace = ini->ReadInt("DEFAULT", "Trace", 0) != 0;
}

void Dialog_SetCaption(const char* caption) { g_caption = caption ? caption : ""; }

int Dialog_MessageBox(const char* text) {
    // Without a screen nobody could press the button, so the call returns 1 at once, as if OK had
    // been chosen.
    if (g_Headless) {
        ReleaseConsole->Output("%s\n", text ? text : "");
        return 1;
    }
    return HostDialog_MessageBox(g_caption.c_str(), text);
}
