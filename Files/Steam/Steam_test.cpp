/*
 * Checks how the Steam area starts, shuts down and answers when Steam is absent, partly available
 * or played by SteamDouble. Each test calls Start with an application id, then compares console
 * lines, files on disk or the results of built-ins. A test that uses a SteamDouble sets it up
 * before Start, since its settings decide what start-up finds.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "Files/Steam/SteamTestWorld.h"
#include "host/steam/testing/SteamDouble.h"
#include "Files/Steam/Steam_Module.h"

namespace {

// Read in binary, so the bytes compare as written; a file that cannot be opened gives an empty
// text.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is in "aaa"
// twice.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

using SteamLifecycle = SteamWorld;

TEST_F(SteamLifecycle, WithoutAnApplicationIdNothingIsWrittenOrPrinted) {
    Start(0);
    EXPECT_EQ(console.text, "");
    EXPECT_FALSE(std::filesystem::exists(programFolder / "steam_appid.txt"));
    EXPECT_EQ(Real("steam_initialised"), 0);
    // The id is a 64-bit value, so its not-available result is an int64 -1 and not a real.
    ScriptValue id = Call("steam_get_user_steam_id");
    EXPECT_EQ(id.Kind(), VALUE_INT64);
    EXPECT_EQ(id.v64, -1);
    Steam_Shutdown();
    EXPECT_EQ(console.text, "Not shutting down steam as it is not initialised\n");
}

TEST_F(SteamLifecycle, WithoutTheLibraryTheIdFileIsWrittenAndTheFailureReportedOnce) {
    Start(12345);
    EXPECT_EQ(FileText(programFolder / "steam_appid.txt"), "12345");
    // Only the start of the line is matched, leaving out the error number that follows.
    EXPECT_EQ(Count(console.text, "ERROR: Failed to load steam_api.dll error "), 1u) << console.text;
    EXPECT_EQ(Count(console.text, "Failed LoadSteamLib() call: Error loading steam_api.dll\n"), 1u);
    EXPECT_EQ(Count(console.text, "SteamInit failed: Error loading steam_api.dll\n"), 1u);
    EXPECT_FALSE(Steam_IsInitialised());
    console.text.clear();
    // A second start is turned away although the first one failed: what counts is that start-up
    // was attempted.
    Steam_Init();
    EXPECT_EQ(console.text, "Steam already initialised\n");
    Steam_Tick();  // the game runs on
    EXPECT_EQ(Real("steam_initialised"), 0);
}

// A negative id still starts the area, but like 0 it leaves no id file.
TEST_F(SteamLifecycle, ANegativeIdIsAnnouncedByItsMagnitudeAndWritesNoFile) {
    Start(-12345);
    EXPECT_NE(console.text.find("Steam being initialised with appId 12345\n"), std::string::npos) << console.text;
    EXPECT_FALSE(std::filesystem::exists(programFolder / "steam_appid.txt"));
}

TEST_F(SteamLifecycle, FailuresOfTheDoubleTakeTheNotAvailablePath) {
    // One failure and one console line it must cause. The missing entry appears twice because it
    // causes two lines, each checked in its own round.
    struct Case {
        const char* what;
        void (*arrange)(SteamDouble&);
        const char* line;
    };
    const Case cases[] = {
        {"entry missing", [](SteamDouble& d) { d.missingEntries.insert("SteamAPI_RunCallbacks"); },
         "ERROR: Failed to find function SteamAPI_RunCallbacks error 0\n"},
        {"entry missing", [](SteamDouble& d) { d.missingEntries.insert("SteamAPI_RunCallbacks"); },
         "SteamInit failed: Failed to find steam api functions\n"},
        {"client not running", [](SteamDouble& d) { d.initSafe = false; },
         "SteamInit failed: Steam must be running to play this game (SteamAPI_InitSafe() failed)\n"},
    };
    for (const Case& c : cases) {
        // Each round has a reset area, an empty console and a new double, so a failure set up for
        // one case cannot reach the next.
        Steam_Reset();
        console.text.clear();
        SteamDouble steam;
        c.arrange(steam);
        Start(12345);
        EXPECT_NE(console.text.find(c.line), std::string::npos) << c.what << "\n" << console.text;
        EXPECT_FALSE(Steam_IsInitialised()) << c.what;
        Steam_Reset();
    }
}

TEST_F(SteamLifecycle, ThePartWayInterfaceTableLeavesServicesNotAvailable) {
    SteamDouble steam;
    // Refusing one interface splits the table at that point, so the test can look at services on
    // both sides of it.
    steam.missingInterfaces.insert("STEAMREMOTESTORAGE_INTERFACE_VERSION013");
    Start(12345);
    ASSERT_TRUE(Steam_IsInitialised());
    EXPECT_EQ(Real("steam_file_exists", {S("a.txt")}), -1);
    EXPECT_EQ(Text("steam_file_read", {S("a.txt")}), "");
    // Everything asked after the refused one is null too: the Workshop says so at start-up.
    EXPECT_NE(console.text.find("SteamUGC is NULL, stopping init\n"), std::string::npos);
    EXPECT_EQ(Real("steam_ugc_num_subscribed_items"), -1);
    // Those before it still work.
    EXPECT_EQ(Real("steam_is_user_logged_on"), 1);
}

TEST_F(SteamLifecycle, StartUpAndShutdownWithTheDouble) {
    SteamDouble steam;
    Start(12345);
    ASSERT_TRUE(Steam_IsInitialised());
    EXPECT_NE(console.text.find("LoadSteamLib and _steamInit both ok\n"), std::string::npos);
    EXPECT_EQ(steam.requestStatsCalls, 1);
    EXPECT_TRUE(steam.screenshotsHooked);
    ASSERT_NE(steam.warningHook, nullptr);
    // Every long-lived callback is registered: stats (3), screenshots, overlay, Workshop (3).
    EXPECT_EQ(steam.callbacks.size(), 8u);
    console.text.clear();
    steam.warningHook(1, "a warning\n");
    EXPECT_EQ(console.text, "a warning\n");

    console.text.clear();
    Steam_Shutdown();
    // The whole text is compared, so a changed, missing or extra shutdown line shows here.
    EXPECT_EQ(console.text,
              "Steam_Shutdown1\nSteam_Shutdown2\nSteam_Shutdown3\nSteam_Shutdown4\nSteam_Shutdown5\n"
              "Steam_Shutdown6\nSteam_Shutdown7\nSteam_Shutdown8\nSteam_Shutdown9\n");
    EXPECT_EQ(steam.log.back(), "SteamAPI_Shutdown");
    // Shutdown must remove each registered callback, among them the three that
    // Steam_UserStats_Shutdown drops by deleting its callback object.
    EXPECT_TRUE(steam.callbacks.empty());
    EXPECT_FALSE(Steam_IsInitialised());
}

// Every registered name without Steam gives the result its family lists for "not initialised".
TEST_F(SteamLifecycle, EveryBuiltinGivesItsNotAvailableResultWithoutSteam) {
    Start(0);
    // These sets name the built-ins whose not-available result differs from the usual real -1; a
    // name in none of them is expected to give -1.
    const std::set<std::string> emptyText = {"steam_file_read", "steam_get_persona_name", "steam_current_game_language",
                                             "steam_available_languages"};
    const std::set<std::string> zero = {"steam_initialised", "steam_activate_overlay_browser",
                                        "steam_activate_overlay_store", "steam_activate_overlay_user",
                                        "steam_get_user_persona_name"};
    const std::set<std::string> noHandle = {"steam_get_user_steam_id",        "steam_ugc_create_query_user",
                                            "steam_ugc_create_query_user_ex", "steam_ugc_create_query_all",
                                            "steam_ugc_create_query_all_ex",  "steam_ugc_start_item_update"};
    // Expected to leave the result alone: it is compared with -12345.5, which cannot be mistaken
    // for 0 or -1.
    const std::set<std::string> untouched = {"steam_reset_all_stats", "steam_reset_all_stats_achievements"};
    int32_t names = 0;
    for (const BuiltinTable* table :
         {&SteamStats_Builtins, &SteamCloud_Builtins, &SteamUser_Builtins, &SteamUGC_Builtins}) {
        for (const BuiltinRow& row : *table) {
            ++names;
            std::vector<ScriptValue> args;
            // Passes the text "x" for each declared argument; a count of 0 or less gives none.
            for (int i = 0; i < row.argumentCount; ++i) args.push_back(S("x"));
            ScriptValue result = Call(row.name, std::move(args));
            if (emptyText.count(row.name)) {
                EXPECT_EQ(result.Kind(), VALUE_STRING) << row.name;
                const char* text = ScriptValue_GetCString(&result);
                EXPECT_STREQ(text ? text : "", "") << row.name;
            } else if (noHandle.count(row.name)) {
                EXPECT_EQ(result.Kind(), VALUE_INT64) << row.name;
                EXPECT_EQ(result.v64, -1) << row.name;
            } else if (untouched.count(row.name)) {
                EXPECT_EQ(result.real, -12345.5) << row.name;
            } else {
                EXPECT_EQ(result.Kind(), VALUE_REAL) << row.name;
                EXPECT_EQ(result.real, zero.count(row.name) ? 0 : -1) << row.name;
            }
            ScriptValue_Free(&result);
        }
    }
    // Adding a built-in to one of these four tables, or removing one, changes this total. A new
    // one whose result is not -1 also needs its name in a set above.
    EXPECT_EQ(names, 82);
}

}  // namespace
