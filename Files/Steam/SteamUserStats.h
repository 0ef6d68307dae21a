#pragma once
// Steam statistics, achievements and leaderboards. Statistics changes live in the client until the
// frame's statistics tick stores them. Leaderboards are addressed by name: each name is looked up
// once and its handle kept; uploads and downloads that arrive before the look-up has answered wait
// in a queue and are sent, newest first, when it answers. Downloads answer through the
// asynchronous queue with "leaderboard_download", uploads with "leaderboard_upload".

#include <cstdint>
#include <string>

#include "host/steam/SteamApi.h"

constexpr int32_t kLeaderboardMaxEntries = 100;
constexpr int32_t kLeaderboardMaxDetails = 64;
constexpr size_t kLeaderboardNameBytes = 128;  // names compare and print on this many bytes

void Steam_UserStats_Init();
void Steam_UserStats_Shutdown();
void Steam_UserStats_Tick();

bool Steam_StatsReady();
// Setters: false when the statistics have not arrived or the client refused; true marks them dirty.
bool Steam_SetAchievement(const char* name);
bool Steam_ClearAchievement(const char* name);
bool Steam_SetStatInt(const char* name, int32_t value);
bool Steam_SetStatFloat(const char* name, float value);
bool Steam_SetStatAvgRate(const char* name, float countThisSession, double sessionLength);
// Getters: 0 when the statistics have not arrived or the client's getter fails.
double Steam_GetAchievement(const char* name);
double Steam_GetStatInt(const char* name);
double Steam_GetStatFloat(const char* name);
// Resets (and marks dirty) only once the statistics have arrived.
void Steam_ResetAllStats(bool achievementsToo);

// 1 when the find-or-create was started or the board is known; 0 (with a console line) when the
// user is not logged on.
int32_t Steam_CreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType);
// The post id; -1 (with a console line) when the user is not logged on. bufferIndex -1: no details.
int32_t Steam_UploadScore(const char* name, int32_t score, int32_t bufferIndex, bool forceUpdate);
// The request id; -1 (with a console line) when the user is not logged on. dataRequest: 0 global,
// 1 around the user, 2 friends.
int32_t Steam_DownloadScores(const char* name, int32_t dataRequest, int32_t start, int32_t end);

// A received download: what the download handler fills and the "entries" text is built from.
struct LeaderboardDownload {
    SteamLeaderboard_t leaderboard = 0;
    std::string name;
    int32_t count = 0;
    LeaderboardEntry_t entries[kLeaderboardMaxEntries]{};
    struct Details {
        int32_t count;
        int32_t values[kLeaderboardMaxDetails];
    } details[kLeaderboardMaxEntries]{};
};
// The "entries" text of a download: one line per entry with its escaped persona name, score, rank
// and, when it has details, their Base64.
std::string Steam_LeaderboardEntriesText(const LeaderboardDownload& download);

void SteamUserStats_Reset();
