/*
 * Answers script calls about the GUI layer, pointer devices, the system, web addresses,
 * achievements, cloud saves, ads and phone tiles, many of them with a fixed value or no action. A
 * handler reads its arguments by index from args and writes its answer into result; one that
 * returns without writing leaves result as its caller set it. Handlers that can fail mostly write
 * 0 before their checks, so an early return still gives a number. The row tables tie script names
 * to handlers and argument counts, and the table constants near the end hand them out by group.
 * Handlers read shared state such as g_Window, g_RoomDraw, g_Input, g_LoadedGame and g_CommandLine
 * without changing it directly.
 */
#include "Files/Function/Velunor_Functions.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/File/LoadSave.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"
#include "Files/OS/Achievement.h"
#include "Files/OS/OS_Info.h"
#include "Files/OS/OS_Url.h"
#include "Files/Room/RoomDraw.h"
#include "Files/File/LoadedGame.h"
#include "Files/Base/CommandLineSettings.h"
#include "Platform/Timing.h"

// Gives the handlers one signature so that they fit the function slot of a BuiltinRow. The two
// instance pointers are unnamed, so a handler written with this macro cannot use them.
#define BUILTIN(name) \
    void name(ScriptValue& result, CInstance*, CInstance*, [[maybe_unused]] int argc, ScriptValue* args)

namespace {

// Guards the indexing of g_Input.deviceX and deviceY: a device runs from 0 to kIODeviceCount - 1,
// and negative numbers coming from a script are refused as well.
bool ValidDevice(int32_t device) { return device >= 0 && device < kIODeviceCount; }

// ---- GUI layer and devices ----------------------------------------------------------------------

BUILTIN(F_DisplayGetGUIWidth) {
    // A negative guiWidth means that no GUI size is in force, so the window's client width is the
    // answer. A width of 0 is not negative and is returned as it stands.
    Result_SetReal(result, g_RoomDraw.guiWidth < 0 ? g_Window.clientWidth : g_RoomDraw.guiWidth);
}

// Chooses between the GUI layer and the window by guiHeight alone, independently of the width, so
// one of the two sizes may come from the layer and the other from the window.
BUILTIN(F_DisplayGetGUIHeight) {
    Result_SetReal(result, g_RoomDraw.guiHeight < 0 ? g_Window.clientHeight : g_RoomDraw.guiHeight);
}

// Takes the raw window position of a device into GUI space. An unknown device returns before
// result is written, unlike the raw readers below, which answer 0 for it.
BUILTIN(F_DeviceMouseXToGUI) {
    const int32_t device = VLGetInt32(args, 0);
    if (!ValidDevice(device)) return;
    float x = 0, y = 0;
    // Both raw coordinates go in although one comes out, because the matrix may mix the axes: guiX
    // also depends on y through m[4].
    Display_TransformPoint(static_cast<float>(IO_GetDeviceRawX(device)), static_cast<float>(IO_GetDeviceRawY(device)),
                           &x, &y);
    // Rounds down rather than towards zero, so a point just left of the GUI origin stays outside
    // it: -0.5 becomes -1, not 0.
    Result_SetReal(result, std::floor(x));
}

// The y half of the same conversion; it runs the whole transform again and keeps the other
// coordinate, so asking for x and y costs two transforms.
BUILTIN(F_DeviceMouseYToGUI) {
    const int32_t device = VLGetInt32(args, 0);
    if (!ValidDevice(device)) return;
    float x = 0, y = 0;
    Display_TransformPoint(static_cast<float>(IO_GetDeviceRawX(device)), static_cast<float>(IO_GetDeviceRawY(device)),
                           &x, &y);
    Result_SetReal(result, std::floor(y));
}

// No device check is needed here, since IO_GetDeviceRawX gives 0 for a number out of range.
BUILTIN(F_MouseXRaw) { Result_SetReal(result, IO_GetDeviceRawX(VLGetInt32(args, 0))); }
BUILTIN(F_MouseYRaw) { Result_SetReal(result, IO_GetDeviceRawY(VLGetInt32(args, 0))); }
BUILTIN(F_DisplayGetDpiX) { Result_SetReal(result, OS_GetDpiX()); }
BUILTIN(F_DisplayGetDpiY) { Result_SetReal(result, OS_GetDpiY()); }

// No sensor or on-screen keypad reports here.
BUILTIN(F_ZeroReal) { Result_SetReal(result, 0); }

// ---- OS queries --------------------------------------------------------------------------------

BUILTIN(F_OsGetInfo) {
    // OS_GetInfo answers with the number of a map; the machine id is added to that map here, and
    // the number is what the script gets.
    const int32_t map = OS_GetInfo();
    const std::string id = OS_GetMachineId();
    // This exact text is how OS_GetMachineId says that it has no id. The comparison keeps it from
    // reaching scripts as if it were a real one.
    if (id != "NOT SUPPORTED") {
        // The lock covers both the lookup and the insertion, so the map found cannot be changed or
        // freed between the two by other code that takes the same lock. It ends with this block,
        // before the result is written.
        DsMutexHold hold;
        // The id is cut to its first 2047 bytes. If the map is not found the id is dropped without
        // an error, and the map number is still returned.
        if (CDS_Map* info = DsMap_Find(map)) info->AddKeyValue("udid", 0, id.substr(0, 2047).c_str());
    }
    Result_SetReal(result, map);
}

BUILTIN(F_OsGetLanguage) { Result_SetString(result, OS_GetLanguage()); }
BUILTIN(F_OsGetRegion) { Result_SetString(result, OS_GetRegion()); }

// Answers with an empty text both when no game header is loaded and when the header holds no
// configuration name, so the result is a string on either path.
BUILTIN(F_GetConfig) {
    const char* name = g_LoadedGame.hasHeader ? g_LoadedGame.header.configName : nullptr;
    Result_SetString(result, name ? name : "");
}

BUILTIN(F_GetDevice) { Result_SetReal(result, OS_GetDevice()); }
BUILTIN(F_GetCPUDetails) { Result_SetReal(result, OS_GetCpuDetails()); }
BUILTIN(F_OsIsNetworkConnected) { Result_SetBool(result, OS_IsNetworkConnected()); }
BUILTIN(F_OneReal) { Result_SetReal(result, 1); }

// The power-save switch and the orientation lock do nothing on this platform.
BUILTIN(F_OsPowersaveEnable) { (void)VLGetBool(args, 0); }
BUILTIN(F_OsLockOrientation) { Result_SetReal(result, 0); }

// The sense is reversed on the way through: an argument of 0 passes true to Code_SetReleaseMode,
// and 1 passes false. The dividing line is 0.5, and 0.5 itself passes false.
BUILTIN(F_ReleaseMode) { Code_SetReleaseMode(VLGetReal(args, 0) < 0.5); }

// A script number is a double, so an integer time converts exactly only up to 2 to the power 53.
BUILTIN(F_GetTimer) { Result_SetReal(result, static_cast<double>(Timing_Time())); }

// Result is 0 until the checks pass, then becomes whatever Velunor_OpenURL reports. This form
// insists on exactly one argument, while F_OpenURLExt below takes one or more.
BUILTIN(F_OpenURL) {
    Result_SetReal(result, 0);
    if (argc != 1) {
        Error_Report("Illegal argument count", false);
        return;
    }
    if (!args[0].IsString()) {
        Error_Report("Illegal argument type", false);
        return;
    }
    Result_SetReal(result, Velunor_OpenURL(VLGetString(args, 0)));
}

// The _ext and _full forms open their first argument; target and options mean nothing here.
BUILTIN(F_OpenURLExt) {
    Result_SetReal(result, 0);
    // The length test must come first, because args[0] may be read only when there is at least one
    // argument. Both failures share the one type message.
    if (argc < 1 || !args[0].IsString()) {
        Error_Report("Illegal argument type", false);
        return;
    }
    Result_SetReal(result, Velunor_OpenURL(VLGetString(args, 0)));
}

BUILTIN(F_UrlGetDomain) { Result_SetString(result, "localhost"); }
BUILTIN(F_WindowHasFocus) { Result_SetBool(result, g_Window.focus); }

// Asks for a change to another game and returns; it writes no result. The first two arguments are
// read: the game's file name and the folder for its saves.
BUILTIN(F_PlayerRun) {
    const char* game = VLGetString(args, 0);
    const char* saveFolder = VLGetString(args, 1);
    std::string gamePath;
    // A copy in the save area wins over one in the bundle. The bundle path is used only when the
    // save area lacks the file and the bundle has it; a file found in neither place still resolves
    // to a save path, so a missing game is not reported here.
    if (!LoadSave_SaveFileExists(game) && LoadSave_BundleFileExists(game)) {
        LoadSave_ResolveBundlePath(gamePath, game);
    } else {
        LoadSave_ResolveSavePath(gamePath, game);
    }
    std::string savePath;
    LoadSave_ResolveSavePath(savePath, saveFolder);
    // The current save directory is handed over beside the new one, so that the request carries
    // both where the next game saves and where this one did.
    const std::string parent = LoadSave_GetSaveDirectory();
    // With no exit game on the command line, an empty text is passed in its place.
    CommandLine_RequestGameChange(gamePath, g_CommandLine.exitGame.value_or(""), savePath, parent);
    DebugConsole->Output("Launching game from vln_player_run..\n");
}

BUILTIN(F_PlayerLaunchArgs) { Result_SetString(result, g_CommandLine.launchArguments.value_or("")); }
BUILTIN(F_PlayerRestarted) { Result_SetBool(result, !g_CommandLine.firstRun); }

// ---- achievements, cloud and analytics ---------------------------------------------------------

BUILTIN(F_AchievementsAvailable) { Result_SetBool(result, Achievement_IsAvailable()); }

// Platform calls of the empty layer: nothing answers.
BUILTIN(F_Nothing) {}

// achievement_post, achievement_post_score, achievement_increment: a name and a number, handed to the
// platform only while achievements are available (never here).
BUILTIN(F_AchievementPost) {
    // The answer is 0 on every path, valid call or not; the checks decide only whether an error is
    // reported and which one.
    Result_SetReal(result, 0);
    if (argc != 2) {
        Error_Report("Illegal argument count", false);
        return;
    }
    if (!args[0].IsString() || !args[1].IsNumber()) {
        Error_Report("Illegal argument type", false);
        return;
    }
}

BUILTIN(F_AchievementEvent) {
    DebugConsole->Output("Calling F_Velunor_AchievementEvent\n");
    Result_SetReal(result, 0);
}

BUILTIN(F_RealZeroAfterReading) { Result_SetReal(result, 0); }

// The file is found and read in full although its bytes go nowhere, because the outcome decides
// the answer: a file that is missing or cannot be read gives 0, and a readable one gives the
// request id.
BUILTIN(F_CloudFileSave) {
    Result_SetReal(result, 0);
    if (argc != 2) {
        Error_Report("Illegal argument count", false);
        return;
    }
    if (!args[0].IsString() && !args[1].IsString()) {
        Error_Report("Illegal argument type", false);
        return;
    }
    const char* name = VLGetString(args, 0);
    std::string path;
    // Turns the script's name into a full path. This failure prints the name as the script gave
    // it, while the read failure below prints the resolved path, which tells the two apart in the
    // console.
    if (!LoadSave_FindFile(name, path)) {
        DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    std::string bytes;
    if (!LoadSave_ReadWholeFile(path, bytes)) {
        DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    // The platform's cloud save takes the text and the description; the empty layer drops them.
    Result_SetReal(result, Async_PeekRequestId());
}

// Only the number of arguments is checked; their types and contents are not looked at before the
// request id is returned.
BUILTIN(F_CloudStringSave) {
    Result_SetReal(result, 0);
    if (argc != 2) {
        Error_Report("Illegal argument count", false);
        return;
    }
    Result_SetReal(result, Async_PeekRequestId());
}

BUILTIN(F_CloudSynchronise) { Result_SetReal(result, Async_PeekRequestId()); }

// Checks the parameters of an event and does nothing further with them. Argument 0 stands before
// the pairs and is not checked here.
BUILTIN(F_AnalyticsEventExt) {
    // Integer division ignores an unpaired last argument. With argc 6 there are (6 - 1) / 2 = 2
    // pairs, at indexes 1 and 2, then 3 and 4, and args[5] is left unread.
    const int pairs = argc > 0 ? (argc - 1) / 2 : 0;
    for (int i = 0; i < pairs; ++i) {
        // Pair i has its text at 1 + 2i and its number at 2 + 2i. The first bad pair ends the
        // check, so one call shows at most one error.
        if (!args[1 + 2 * i].IsString() || !args[2 + 2 * i].IsNumber()) {
            Error_Show("malformed analytics parameter must be string, number pair", false);
            return;
        }
    }
}

BUILTIN(F_OSPauseEvent) { Result_SetBool(result, Pause_IsPaused()); }

// ---- names with their own answers --------------------------------------------------------------

BUILTIN(F_EmptyString) { Result_SetString(result, ""); }

// An advertising slot is 0 to 4.
bool ValidAdSlot(int32_t slot) {
    // Reports a bad slot itself, so callers need no message of their own and may ignore the answer
    // when there is nothing else to do.
    if (slot >= 0 && slot <= 4) return true;
    Error_Report("Illegal advertising slot number", false);
    return false;
}

BUILTIN(F_DisableAds) {
    // Velunor_DisableAds is registered without arguments: without a slot there is nothing to check.
    if (argc > 0) ValidAdSlot(VLGetInt32(args, 0));
}

// A valid slot has size 0. A bad one reports an error and leaves result unwritten.
BUILTIN(F_AdsDisplaySize) {
    if (ValidAdSlot(VLGetInt32(args, 0))) Result_SetReal(result, 0);
}

// The slot is the third argument, index 2. The call is made for its error report alone, as nothing
// is moved.
BUILTIN(F_AdsMove) { ValidAdSlot(VLGetInt32(args, 2)); }

struct TileUsage {
    const char* name;
    const char* usage;
};

// Printed through a "%s" format, as the usage lines are, so a percent sign in the text would not
// be taken as a conversion.
constexpr const char* kWinPhoneNotSupported = "Windows Phone functionality not supported on this platform\n";

// The one-text tile built-ins: the not-supported line for one text, else their usage line.
template <const char* Usage>
void F_WinPhoneText(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The count is tested before the type, so args[0] is not touched in a call without arguments.
    // Either message is followed by the same result, 0.
    if (argc == 1 && args[0].IsString()) {
        DebugConsole->Output("%s", kWinPhoneNotSupported);
    } else {
        DebugConsole->Output("%s", Usage);
    }
    Result_SetReal(result, 0);
}

// Named arrays are needed because a string literal cannot be a template argument; an array with
// static storage can. Each one makes a separate instance of F_WinPhoneText with its own usage
// line.
constexpr char kUsageTitle[] = "incorrect arguments to winphone_tile_title( title )\n";
constexpr char kUsageBackTitle[] = "incorrect arguments to winphone_tile_back_title( title )\n";
constexpr char kUsageBackContent[] = "incorrect arguments to winphone_tile_back_content( content )\n";
constexpr char kUsageBackContentWide[] = "incorrect arguments to winphone_tile_back_content_wide( content )\n";
constexpr char kUsageFrontImage[] = "incorrect arguments to winphone_tile_front_image( filename )\n";
constexpr char kUsageFrontImageSmall[] = "incorrect arguments to winphone_tile_front_image_small( filename )\n";
constexpr char kUsageFrontImageWide[] = "incorrect arguments to winphone_tile_front_image_wide( filename )\n";
constexpr char kUsageBackImage[] = "incorrect arguments to winphone_tile_back_image( filename )\n";
constexpr char kUsageBackImageWide[] = "incorrect arguments to winphone_tile_back_image_wide( filename )\n";
constexpr char kUsageIconImage[] = "incorrect arguments to winphone_tile_icon_image( filename )\n";
constexpr char kUsageSmallIconImage[] = "incorrect arguments to winphone_tile_small_icon_image( filename )\n";
constexpr char kUsageSmallBackgroundImage[] =
    "incorrect arguments to winphone_tile_small_background_image( filename )\n";

// Registered with -1 in the table below, so the limits of one to nine names are enforced here. Of
// the names, the first alone is checked to be a text.
BUILTIN(F_WinPhoneCycleImages) {
    Result_SetReal(result, 0);
    if (argc < 1 || argc > 9 || !args[0].IsString()) {
        DebugConsole->Output(
            "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
        Error_Report("Illegal argument count", false);
        return;
    }
    DebugConsole->Output("%s", kWinPhoneNotSupported);
}

// Leaves result unwritten, whereas F_WinPhoneWideContent prints the same line and answers 0.
// Merging the two would change what one of them returns.
BUILTIN(F_WinPhoneNoResult) { DebugConsole->Output("%s", kWinPhoneNotSupported); }

BUILTIN(F_WinPhoneWideContent) {
    DebugConsole->Output("%s", kWinPhoneNotSupported);
    Result_SetReal(result, 0);
}

// ---- tables ------------------------------------------------------------------------------------

constexpr BuiltinRow kDisplayBuiltins[] = {
    {"display_get_gui_width", F_DisplayGetGUIWidth, 0},
    {"display_get_gui_height", F_DisplayGetGUIHeight, 0},
    {"device_mouse_x_to_gui", F_DeviceMouseXToGUI, 1},
    {"device_mouse_y_to_gui", F_DeviceMouseYToGUI, 1},
    {"Velunor_MouseXRaw", F_MouseXRaw, 1},
    {"device_mouse_raw_x", F_MouseXRaw, 1},
    {"Velunor_MouseYRaw", F_MouseYRaw, 1},
    {"device_mouse_raw_y", F_MouseYRaw, 1},
    {"display_get_dpi_x", F_DisplayGetDpiX, 0},
    {"display_get_dpi_y", F_DisplayGetDpiY, 0},
};

// Two script names share a handler on each line of this table, so a change to F_ZeroReal reaches
// both spellings, and also the rows that use it in other tables.
constexpr BuiltinRow kDeviceBuiltins[] = {
    {"Velunor_GetTiltX", F_ZeroReal, 0},     {"device_get_tilt_x", F_ZeroReal, 0},
    {"Velunor_GetTiltY", F_ZeroReal, 0},     {"device_get_tilt_y", F_ZeroReal, 0},
    {"Velunor_GetTiltZ", F_ZeroReal, 0},     {"device_get_tilt_z", F_ZeroReal, 0},
    {"Velunor_IsKeypadOpen", F_ZeroReal, 0}, {"device_is_keypad_open", F_ZeroReal, 0},
};

// The last number of a row is its argument count. One handler may stand under several names and
// counts: F_OpenURLExt serves both the two-argument and the three-argument forms because it checks
// only for a first argument.
constexpr BuiltinRow kOsBuiltins[] = {
    {"os_get_info", F_OsGetInfo, 0},
    {"os_get_language", F_OsGetLanguage, 0},
    {"os_get_region", F_OsGetRegion, 0},
    {"Velunor_GetConfig", F_GetConfig, 0},
    {"os_get_config", F_GetConfig, 0},
    {"Velunor_GetPlatform", F_ZeroReal, 0},
    {"Velunor_GetDevice", F_GetDevice, 0},
    {"Velunor_GetCPUDetails", F_GetCPUDetails, 0},
    {"os_is_network_connected", F_OsIsNetworkConnected, 0},
    {"os_check_permission", F_ZeroReal, 1},
    {"os_request_permission", F_ZeroReal, 1},
    {"os_powersave_enable", F_OsPowersaveEnable, 1},
    {"os_lock_orientation", F_OsLockOrientation, 1},
    {"code_is_compiled", F_OneReal, 0},
    {"zsl_release_mode", F_ReleaseMode, 1},
    {"Velunor_GetTimer", F_GetTimer, 0},
    {"get_timer", F_GetTimer, 0},
    {"Velunor_OpenURL", F_OpenURL, 1},
    {"url_open", F_OpenURL, 1},
    {"Velunor_OpenURL_ext", F_OpenURLExt, 2},
    {"url_open_ext", F_OpenURLExt, 2},
    {"Velunor_OpenURL_full", F_OpenURLExt, 3},
    {"url_open_full", F_OpenURLExt, 3},
    {"url_get_domain", F_UrlGetDomain, 1},
    {"window_has_focus", F_WindowHasFocus, 0},
    {"vln_player_run", F_PlayerRun, 4},
    {"vln_player_launch_args", F_PlayerLaunchArgs, 0},
    {"vln_player_restarted", F_PlayerRestarted, 0},
};

// Rows with F_Nothing write no result, while those with F_ZeroReal or F_RealZeroAfterReading write
// the number 0; moving a name from one kind to the other changes what a script receives. The count
// -1 of analytics_event_ext goes with a handler that works from argc itself.
constexpr BuiltinRow kAchievementBuiltins[] = {
    {"Velunor_AchievementsAvailable", F_AchievementsAvailable, 0},
    {"achievement_available", F_AchievementsAvailable, 0},
    {"Velunor_LoginAchievements", F_Nothing, 0},
    {"achievement_login", F_Nothing, 0},
    {"Velunor_LogoutAchievements", F_Nothing, 0},
    {"achievement_logout", F_Nothing, 0},
    {"Velunor_PostAchievement", F_AchievementPost, 2},
    {"achievement_post", F_AchievementPost, 2},
    {"Velunor_PostScore", F_AchievementPost, 2},
    {"achievement_post_score", F_AchievementPost, 2},
    {"achievement_increment", F_AchievementPost, 2},
    {"achievement_event", F_AchievementEvent, 1},
    {"achievement_reset", F_Nothing, 0},
    {"achievement_show_achievements", F_Nothing, 0},
    {"achievement_show_leaderboards", F_Nothing, 0},
    {"achievement_show", F_Nothing, 2},
    {"achievement_load_friends", F_Nothing, 0},
    {"achievement_load_leaderboard", F_RealZeroAfterReading, 4},
    {"achievement_load_progress", F_RealZeroAfterReading, 0},
    {"achievement_get_pic", F_Nothing, 1},
    {"achievement_get_info", F_RealZeroAfterReading, 1},
    {"achievement_send_challenge", F_RealZeroAfterReading, 5},
    {"achievement_get_challenges", F_Nothing, 0},
    {"achievement_show_challenge_notifications", F_Nothing, 3},
    {"Velunor_OF_IsOnline", F_ZeroReal, 0},
    {"achievement_login_status", F_ZeroReal, 0},
    {"cloud_file_save", F_CloudFileSave, 2},
    {"cloud_string_save", F_CloudStringSave, 2},
    {"cloud_synchronise", F_CloudSynchronise, 0},
    {"analytics_event", F_Nothing, 1},
    {"analytics_event_ext", F_AnalyticsEventExt, -1},
    {"Velunor_OSPauseEvent", F_OSPauseEvent, 0},
    {"os_is_paused", F_OSPauseEvent, 0},
};

// Names are kept here so that scripts using them still find a handler. Most do nothing, but the ad
// slot and tile handlers still check their arguments and report or print, so they are not
// interchangeable with F_Nothing.
constexpr BuiltinRow kUnsupportedBuiltins[] = {
    {"Velunor_OF_StartDashboard", F_Nothing, 0},
    {"openfeint_start", F_Nothing, 0},
    {"Velunor_OF_AddAchievement", F_Nothing, 2},
    {"achievement_map_achievement", F_Nothing, 2},
    {"Velunor_OF_AddLeaderboard", F_Nothing, 3},
    {"achievement_map_leaderboard", F_Nothing, 3},
    {"Velunor_OF_SendChallenge", F_Nothing, 3},
    {"openfeint_send_challenge", F_Nothing, 3},
    {"Velunor_OF_SendInvite", F_Nothing, 1},
    {"openfeint_send_invite", F_Nothing, 1},
    {"Velunor_OF_SendSocial", F_Nothing, 3},
    {"openfeint_send_social", F_Nothing, 3},
    {"Velunor_OF_SetURL", F_Nothing, 1},
    {"openfeint_set_url", F_Nothing, 1},
    {"Velunor_OF_AcceptChallenge", F_EmptyString, 0},
    {"openfeint_accept_challenge", F_EmptyString, 0},
    {"Velunor_OF_SendChallengeResult", F_Nothing, 2},
    {"openfeint_send_result", F_Nothing, 2},
    {"Velunor_EnableAds", F_Nothing, 5},
    {"ads_enable", F_Nothing, 3},
    {"Velunor_DisableAds", F_DisableAds, 0},
    {"ads_disable", F_DisableAds, 1},
    {"ads_get_display_width", F_AdsDisplaySize, 1},
    {"ads_get_display_height", F_AdsDisplaySize, 1},
    {"ads_move", F_AdsMove, 3},
    {"ads_event", F_Nothing, 1},
    {"ads_event_preload", F_Nothing, 1},
    {"ads_setup", F_Nothing, 2},
    {"ads_set_reward_callback", F_Nothing, 1},
    {"ads_engagement_launch", F_Nothing, 1},
    {"ads_engagement_active", F_ZeroReal, 1},
    {"ads_engagement_available", F_ZeroReal, 1},
    {"ads_interstitial_available", F_ZeroReal, 0},
    {"ads_interstitial_display", F_ZeroReal, 0},
    {"Velunor_LeaveRating", F_Nothing, 4},
    {"shop_leave_rating", F_Nothing, 4},
    {"clickable_add", F_Nothing, 6},
    {"clickable_add_ext", F_Nothing, 8},
    {"clickable_change", F_Nothing, 4},
    {"clickable_change_ext", F_Nothing, 5},
    {"clickable_delete", F_Nothing, 1},
    {"clickable_exists", F_Nothing, 1},
    {"clickable_set_style", F_Nothing, 2},
    {"winphone_tile_title", F_WinPhoneText<kUsageTitle>, 1},
    {"winphone_tile_back_title", F_WinPhoneText<kUsageBackTitle>, 1},
    {"winphone_tile_back_content", F_WinPhoneText<kUsageBackContent>, 1},
    {"winphone_tile_back_content_wide", F_WinPhoneText<kUsageBackContentWide>, 1},
    {"winphone_tile_front_image", F_WinPhoneText<kUsageFrontImage>, 1},
    {"winphone_tile_front_image_small", F_WinPhoneText<kUsageFrontImageSmall>, 1},
    {"winphone_tile_front_image_wide", F_WinPhoneText<kUsageFrontImageWide>, 1},
    {"winphone_tile_back_image", F_WinPhoneText<kUsageBackImage>, 1},
    {"winphone_tile_back_image_wide", F_WinPhoneText<kUsageBackImageWide>, 1},
    {"winphone_tile_icon_image", F_WinPhoneText<kUsageIconImage>, 1},
    {"winphone_tile_small_icon_image", F_WinPhoneText<kUsageSmallIconImage>, 1},
    {"winphone_tile_small_background_image", F_WinPhoneText<kUsageSmallBackgroundImage>, 1},
    {"winphone_tile_cycle_images", F_WinPhoneCycleImages, -1},
    {"winphone_tile_count", F_WinPhoneNoResult, 1},
    {"winphone_tile_background_color", F_WinPhoneNoResult, 1},
    {"winphone_tile_background_colour", F_WinPhoneNoResult, 1},
    {"winphone_tile_wide_content", F_WinPhoneWideContent, 2},
};

// The two stubs differ only in the type of their answer: the number 0 or an empty text.
constexpr BuiltinRow kExtensionStubBuiltins[] = {
    {"extension_stubfunc_real", F_ZeroReal, 0},
    {"extension_stubfunc_string", F_EmptyString, 0},
};

// gpio_get also goes to F_Nothing, so it writes no value for the pin it is asked about.
constexpr BuiltinRow kGpioBuiltins[] = {
    {"gpio_set", F_Nothing, 2},      {"gpio_clear", F_Nothing, 1},          {"gpio_get", F_Nothing, 1},
    {"gpio_set_mode", F_Nothing, 2}, {"F_GPIO_Set_Function", F_Nothing, 2},
};

}  // namespace

// A const at namespace scope has internal linkage unless an extern declaration comes before it, so
// each of these names must be declared that way to be reachable from other sources.
const BuiltinTable Velunor_DisplayBuiltins = kDisplayBuiltins;
const BuiltinTable Velunor_DeviceBuiltins = kDeviceBuiltins;
const BuiltinTable Velunor_OsBuiltins = kOsBuiltins;
const BuiltinTable Velunor_AchievementBuiltins = kAchievementBuiltins;
const BuiltinTable Velunor_UnsupportedBuiltins = kUnsupportedBuiltins;
const BuiltinTable Velunor_ExtensionStubBuiltins = kExtensionStubBuiltins;
const BuiltinTable Velunor_GpioBuiltins = kGpioBuiltins;

// Applies the window-to-GUI matrix to a point with z = 0 and w = 1, which is why the third column
// is skipped and the fourth is added unscaled. The matrix is stored by columns: with m[0] = 0.5,
// m[4] = 0 and m[12] = 10, x = 100 gives guiX = 60. Both output pointers are written without a
// check, so neither may be null. The matrix is fetched anew on each call.
void Display_TransformPoint(float x, float y, float* guiX, float* guiY) {
    float m[16];
    InputServices_WindowToGui(m);
    *guiX = m[0] * x + m[4] * y + m[12];
    *guiY = m[1] * x + m[5] * y + m[13];
}

// An unknown device reads as 0, which a caller cannot tell from a pointer at the window's left
// edge; a caller that needs the difference must check the device first.
int32_t IO_GetDeviceRawX(int32_t device) { return ValidDevice(device) ? g_Input.deviceX[device] : 0; }
int32_t IO_GetDeviceRawY(int32_t device) { return ValidDevice(device) ? g_Input.deviceY[device] : 0; }

// Sorts a text into a file to open, a refused file address, or an address for the system to open.
// A null text is treated as empty and so takes the file route. The result is 0 after a reported
// error, otherwise what the opening call returns.
double Velunor_OpenURL(const char* text) {
    const std::string url = text ? text : "";
    // The first colon decides the route. One at index 1 follows a single letter, as in "C:\a.txt",
    // and is read as a drive rather than a scheme; "readme.txt" has none and is a file name too.
    // In "mailto:someone" it is at index 6, so the file lookup is skipped.
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 1) {
        // A file name: the save area's copy, else the game's own.
        std::string path;
        if (!LoadSave_FindFile(url.c_str(), path)) {
            Error_Report(
                "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included "
                "file.",
                false);
            return 0;
        }
        if (!path.empty()) return OS_OpenFile(path);
    }
    // Six characters are enough to hold "file:/", and a shorter text simply gives a shorter piece.
    // Lowering the case makes "FILE:/a" match as well; only this copy is changed, and the address
    // is opened with its case as given.
    std::string scheme = url.substr(0, 6);
    // The cast to unsigned char is required: std::tolower is undefined for negative values other
    // than EOF, which bytes above 127 become where char is signed.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "file:/") {
        Error_Report("file URI protocol not support.", false);
        return 0;
    }
    return OpenURL(url.c_str());
}
