// The game-wide variables of the global group: the legacy score, lives and health with their show
// flags and captions, facts about the game and its folders, the current date and time, the frame
// rates, the cursor sprite and the application surface. They ignore the self object. Their values live in the run state
// of the room flow (g_GameValues) and of the frame loop (g_FrameClock).

#include <cstring>
#include <ctime>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptValue.h"
#include "Files/File/FileSystem.h"
#include "Files/Graphics/Surface.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Object.h"
#include "Files/Base/FrameState.h"
#include "Files/Run/GameValues.h"
#include "Files/File/LoadedGame.h"
#include "Files/File/GameFileHeader.h"
#include "Files/File/Folders.h"
#include "Files/Support/Support_Date.h"
#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Function_VariableGroups.h"
#include "Files/Variable/Variable_Groups.h"
#include "Platform/Timing.h"
#include "Files/Variable/Function_GameVariables.h"

namespace {

// Event numbers passed along with EVENT_OTHER when lives or health run out.
constexpr int32_t kOtherNoMoreLives = 6;
constexpr int32_t kOtherNoMoreHealth = 9;

std::string g_workingDirectory;
// Kept apart from the string, because a game file without a folder also leaves the directory empty
// after it has been determined.
bool g_workingDirectoryKnown = false;

GameRunValues& V() { return g_GameValues; }

bool GV_Score(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, V().score); }
bool SV_Score(VLObjectBase*, int32_t, const ScriptValue* value) {
    V().score = Variable_RoundedInt(value);
    return true;
}

bool GV_Lives(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, V().lives); }
// The event is performed only on the step from above 0 to below 1: 3 to 0 raises it, 0 to -1 does
// not. The new value is stored first, so event code that reads lives sees it.
bool SV_Lives(VLObjectBase*, int32_t, const ScriptValue* value) {
    int32_t previous = V().lives;
    V().lives = Variable_RoundedInt(value);
    if (previous > 0 && V().lives < 1) Instance_PerformEventAll(EVENT_OTHER, kOtherNoMoreLives);
    return true;
}

bool GV_Health(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, V().health); }
// Works like SV_Lives, but health is not rounded: a value of 0.5 still counts as health left, and
// the event waits for 0 or less.
bool SV_Health(VLObjectBase*, int32_t, const ScriptValue* value) {
    double previous = V().health;
    V().health = Variable_RealOf(value);
    if (previous > 0 && V().health <= 0) Instance_PerformEventAll(EVENT_OTHER, kOtherNoMoreHealth);
    return true;
}

// The field is a template argument, so one getter and one setter serve the three show flags and
// each instance still has the plain function signature the table needs.
template <bool GameRunValues::*Field>
bool GV_Show(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Real(out, V().*Field ? 1 : 0);
}
template <bool GameRunValues::*Field>
bool SV_Show(VLObjectBase*, int32_t, const ScriptValue* value) {
    V().*Field = Variable_Flag(value);
    // Records that show_score has been assigned at all, whatever the value; assigning false sets
    // it too. The other two flags have no such record.
    if (Field == &GameRunValues::showScore) V().showScoreSet = true;
    return true;
}

// Uses the same member-pointer scheme as GV_Show, here for the three caption texts.
template <char* GameRunValues::*Field>
bool GV_Caption(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Text(out, V().*Field);
}
template <char* GameRunValues::*Field>
bool SV_Caption(VLObjectBase*, int32_t, const ScriptValue* value) {
    // A string gives the caption its text; any other kind leaves no caption.
    GameValues_SetCaption(&(V().*Field), value->Kind() == VALUE_STRING ? ScriptValue_GetCString(value) : nullptr);
    return true;
}

bool GV_CursorSprite(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, V().cursorSprite); }
bool SV_CursorSprite(VLObjectBase*, int32_t, const ScriptValue* value) {
    V().cursorSprite = Variable_RoundedInt(value);
    return true;
}

bool GV_DebugMode(VLObjectBase*, int32_t, ScriptValue* out) {
    // The sense is reversed: bit 0 set reads as 0, and clear as 1. Other bits play no part, so a
    // debugFlag of 2 reads as 1.
    return VariableOut_Real(out, (Game_HeaderRecord().debugFlag & 1) ? 0 : 1);
}
bool GV_GameId(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, Game_HeaderRecord().gameId); }
bool GV_GameGuid(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Text(out, ""); }
bool GV_DisplayName(VLObjectBase*, int32_t, ScriptValue* out) {
    // The default name covers two cases, no header loaded and a header whose name is null.
    const char* name = Game_HasHeader() ? Game_HeaderRecord().displayName : nullptr;
    return VariableOut_Text(out, name ? name : kDefaultDisplayName);
}
bool GV_ProjectName(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Text(out, Game_HasHeader() ? Game_HeaderRecord().projectName : "");
}
bool GV_SaveId(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Text(out, Variable_DirectoryValue(Platform_GetSaveDirectory()));
}
bool GV_WorkingDirectory(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Text(out, Variable_DirectoryValue(g_workingDirectory));
}
bool GV_ProgramDirectory(VLObjectBase*, int32_t, ScriptValue* out) {
    const std::string& exe = Platform_GetExecutablePath();
    // The folder is cut off without its slash, and Variable_DirectoryValue puts one back. An
    // executable directly under the root gives an empty folder, which comes out as "/".
    size_t slash = exe.find_last_of('/');
    return VariableOut_Text(out, Variable_DirectoryValue(slash == std::string::npos ? "" : exe.substr(0, slash)));
}
bool GV_TempDirectory(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Text(out, Variable_DirectoryValue(File_GetTempDirectory()));
}
bool GV_Zero(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, 0); }
bool GV_ApplicationSurface(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Real(out, g_Surfaces.applicationSurface);
}

bool GV_Fps(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, g_FrameClock.framesPerSecond); }
bool GV_FpsReal(VLObjectBase*, int32_t, ScriptValue* out) { return VariableOut_Real(out, g_FrameClock.measuredRate); }

bool GV_CurrentTime(VLObjectBase*, int32_t, ScriptValue* out) {
    return VariableOut_Real(out, static_cast<double>(Timing_Time() / 1000));
}

// Offset turns the C library's counting into the calendar's: tm_year counts from 1900 and tm_mon
// from 0, so 124 reads as 2024 and 11 as 12. tm_wday needs none and has Sunday as 0. Each read
// asks for the time anew, so two parts read one after the other may come from different moments.
template <int tm::*Field, int Offset>
bool GV_DatePart(VLObjectBase*, int32_t, ScriptValue* out) {
    struct tm now {};
    Date_CurrentTm(&now);
    return VariableOut_Real(out, now.*Field + Offset);
}

// Each row holds the script name, the getter and the setter, with a null setter where a variable
// has none here. A new variable needs a row in this table as well as its functions.
const BuiltinVariableRow kAccessors[] = {
    {"debug_mode", GV_DebugMode, nullptr},
    {"score", GV_Score, SV_Score},
    {"lives", GV_Lives, SV_Lives},
    {"health", GV_Health, SV_Health},
    {"game_id", GV_GameId, nullptr},
    {"game_guid", GV_GameGuid, nullptr},
    {"game_display_name", GV_DisplayName, nullptr},
    {"game_project_name", GV_ProjectName, nullptr},
    {"game_save_id", GV_SaveId, nullptr},
    {"working_directory", GV_WorkingDirectory, nullptr},
    {"temp_directory", GV_TempDirectory, nullptr},
    {"program_directory", GV_ProgramDirectory, nullptr},
    {"cursor_sprite", GV_CursorSprite, SV_CursorSprite},
    {"show_score", GV_Show<&GameRunValues::showScore>, SV_Show<&GameRunValues::showScore>},
    {"show_lives", GV_Show<&GameRunValues::showLives>, SV_Show<&GameRunValues::showLives>},
    {"show_health", GV_Show<&GameRunValues::showHealth>, SV_Show<&GameRunValues::showHealth>},
    {"caption_score", GV_Caption<&GameRunValues::captionScore>, SV_Caption<&GameRunValues::captionScore>},
    {"caption_lives", GV_Caption<&GameRunValues::captionLives>, SV_Caption<&GameRunValues::captionLives>},
    {"caption_health", GV_Caption<&GameRunValues::captionHealth>, SV_Caption<&GameRunValues::captionHealth>},
    {"fps", GV_Fps, nullptr},
    {"fps_real", GV_FpsReal, nullptr},
    {"current_time", GV_CurrentTime, nullptr},
    {"current_year", GV_DatePart<&tm::tm_year, 1900>, nullptr},
    {"current_month", GV_DatePart<&tm::tm_mon, 1>, nullptr},
    {"current_day", GV_DatePart<&tm::tm_mday, 0>, nullptr},
    {"current_weekday", GV_DatePart<&tm::tm_wday, 0>, nullptr},
    {"current_hour", GV_DatePart<&tm::tm_hour, 0>, nullptr},
    {"current_minute", GV_DatePart<&tm::tm_min, 0>, nullptr},
    {"current_second", GV_DatePart<&tm::tm_sec, 0>, nullptr},
    {"secure_mode", GV_Zero, nullptr},
    {"application_surface", GV_ApplicationSurface, nullptr},
};

}  // namespace

// A const object at namespace scope is private to its source file unless declared extern, so the
// keyword is what lets other files link to the table.
extern const BuiltinVariableTable Variable_GameVariables = kAccessors;

// Adds a separator only where none ends the folder: "/home/game" becomes "/home/game/", while a
// folder ending in either kind of slash is returned as it is. An empty folder becomes "/".
std::string Variable_DirectoryValue(const std::string& folder) {
    // Paths inside the runner use '/', so the separator ensured at the end is '/'.
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder;
    return folder + "/";
}

// The first call decides and later calls return at once, until Variable_FreeWorkingDirectory
// clears the flag. "games/demo/data.win" gives "games/demo/".
void Variable_InitWorkingDirectory(const std::string& gameFile) {
    if (g_workingDirectoryKnown) return;
    g_workingDirectoryKnown = true;
    size_t at = gameFile.find_last_of('/');
    // A backslash is looked for only when the path has no '/' at all.
    if (at == std::string::npos) at = gameFile.find_last_of('\\');
    // With no separator, or the last one at the very start, the directory stays empty. The flag is
    // already set, so this outcome is final too.
    if (at == std::string::npos || at == 0) {
        g_workingDirectory.clear();
        return;
    }
    // The + 1 keeps the separator, so Variable_DirectoryValue later returns this folder unchanged.
    g_workingDirectory = gameFile.substr(0, at + 1);
    const char* rule = "#########################################################################\n";
    DebugConsole->Output("%s", rule);
    DebugConsole->Output("####!!!!$$$$$$ pwd - %s\n", g_workingDirectory.c_str());
    DebugConsole->Output("%s", rule);
}

void Variable_FreeWorkingDirectory() {
    g_workingDirectory.clear();
    // Without this reset, the next Variable_InitWorkingDirectory would return early and leave the
    // directory empty.
    g_workingDirectoryKnown = false;
}

// Gives the stored text as it is, so it can be empty where the script variable working_directory
// reads "/". The reference is to the global itself and shows later changes; copy it to keep a
// value.
const std::string& Variable_WorkingDirectory() { return g_workingDirectory; }
