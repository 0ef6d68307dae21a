// Statistics, achievements and leaderboards for scripts.
#include "Files/Steam/Function_Steam.h"
#include "Files/Steam/SteamBuiltin.h"
#include "Files/Steam/SteamUserStats.h"

namespace {

// This sits in the unnamed namespace, so the helpers of the same name in the sibling binding files
// do not clash with it.
const char* Text(ScriptValue* args, int i) { return VLGetString(args, i); }
// Statistics, scores, leaderboard settings and download ranges pass through here as signed 32-bit
// values. Float statistics use VLGetReal instead, because this would lose their fraction.
int32_t Int(ScriptValue* args, int i) { return VLGetInt32(args, i); }

// Every built-in of this file gives -1 while Steam is not initialised.
#define STATS_BUILTIN(name, ...)        \
    STEAM_BUILTIN(name) {               \
        if (!Steam_IsInitialised()) {   \
            Result_SetReal(result, -1); \
            return;                     \
        }                               \
        __VA_ARGS__;                    \
    }

// The macro takes its body as variable arguments, so commas inside a call such as
// Steam_SetStatInt(...) do not split it. The score uploads share Steam_UploadScore: the forms
// without a buffer pass -1 in its place, and the forms without "_ext" pass false as the last
// argument. The downloads share Steam_DownloadScores, whose second argument picks the range: 0 for
// plain, 1 for around the user, 2 for friends, which has no bounds and passes 0, 0.
STATS_BUILTIN(F_SteamSetAchievement, Result_SetBool(result, Steam_SetAchievement(Text(args, 0))))
STATS_BUILTIN(F_SteamGetAchievement, Result_SetReal(result, Steam_GetAchievement(Text(args, 0))))
STATS_BUILTIN(F_SteamClearAchievement, Result_SetBool(result, Steam_ClearAchievement(Text(args, 0))))
STATS_BUILTIN(F_SteamSetStatInt, Result_SetBool(result, Steam_SetStatInt(Text(args, 0), Int(args, 1))))
STATS_BUILTIN(F_SteamSetStatFloat,
              Result_SetBool(result, Steam_SetStatFloat(Text(args, 0), static_cast<float>(VLGetReal(args, 1)))))
STATS_BUILTIN(F_SteamSetStatAvgRate,
              Result_SetBool(result, Steam_SetStatAvgRate(Text(args, 0), static_cast<float>(VLGetReal(args, 1)),
                                                          VLGetReal(args, 2))))
STATS_BUILTIN(F_SteamGetStatInt, Result_SetReal(result, Steam_GetStatInt(Text(args, 0))))
STATS_BUILTIN(F_SteamGetStatFloat, Result_SetReal(result, Steam_GetStatFloat(Text(args, 0))))
STATS_BUILTIN(F_SteamStatsReady, Result_SetBool(result, Steam_StatsReady()))
STATS_BUILTIN(F_SteamCreateLeaderboard,
              Result_SetReal(result, Steam_CreateLeaderboard(Text(args, 0), Int(args, 1), Int(args, 2))))
STATS_BUILTIN(F_SteamUploadScore, Result_SetReal(result, Steam_UploadScore(Text(args, 0), Int(args, 1), -1, false)))
STATS_BUILTIN(F_SteamUploadScoreExt,
              Result_SetReal(result, Steam_UploadScore(Text(args, 0), Int(args, 1), -1, VLGetBool(args, 2))))
STATS_BUILTIN(F_SteamUploadScoreBuffer,
              Result_SetReal(result, Steam_UploadScore(Text(args, 0), Int(args, 1), Int(args, 2), false)))
STATS_BUILTIN(F_SteamUploadScoreBufferExt,
              Result_SetReal(result, Steam_UploadScore(Text(args, 0), Int(args, 1), Int(args, 2), VLGetBool(args, 3))))
STATS_BUILTIN(F_SteamDownloadScores,
              Result_SetReal(result, Steam_DownloadScores(Text(args, 0), 0, Int(args, 1), Int(args, 2))))
STATS_BUILTIN(F_SteamDownloadScoresAroundUser,
              Result_SetReal(result, Steam_DownloadScores(Text(args, 0), 1, Int(args, 1), Int(args, 2))))
STATS_BUILTIN(F_SteamDownloadFriendsScores, Result_SetReal(result, Steam_DownloadScores(Text(args, 0), 2, 0, 0)))

// Without Steam the resets leave their result as it is.
STEAM_BUILTIN(F_SteamResetAllStats) {
    // No result is written when Steam is running either, so the caller keeps whatever value it
    // placed in result beforehand. The false flag limits the reset to statistics.
    if (Steam_IsInitialised()) Steam_ResetAllStats(false);
}
STEAM_BUILTIN(F_SteamResetAllStatsAchievements) {
    // The true flag is the only difference from F_SteamResetAllStats: achievements are cleared
    // along with the statistics.
    if (Steam_IsInitialised()) Steam_ResetAllStats(true);
}

// steam_get_stat_avg_rate and steam_get_stat_float share one function, because Steam hands back an
// average-rate statistic as a float. A change to F_SteamGetStatFloat therefore reaches both names.
const BuiltinRow kRows[] = {
    {"steam_set_achievement", F_SteamSetAchievement, 1},
    {"steam_get_achievement", F_SteamGetAchievement, 1},
    {"steam_clear_achievement", F_SteamClearAchievement, 1},
    {"steam_set_stat_int", F_SteamSetStatInt, 2},
    {"steam_set_stat_float", F_SteamSetStatFloat, 2},
    {"steam_set_stat_avg_rate", F_SteamSetStatAvgRate, 3},
    {"steam_get_stat_int", F_SteamGetStatInt, 1},
    {"steam_get_stat_float", F_SteamGetStatFloat, 1},
    {"steam_get_stat_avg_rate", F_SteamGetStatFloat, 1},
    {"steam_reset_all_stats", F_SteamResetAllStats, 0},
    {"steam_reset_all_stats_achievements", F_SteamResetAllStatsAchievements, 0},
    {"steam_stats_ready", F_SteamStatsReady, 0},
    {"steam_create_leaderboard", F_SteamCreateLeaderboard, 3},
    {"steam_upload_score", F_SteamUploadScore, 2},
    {"steam_upload_score_ext", F_SteamUploadScoreExt, 3},
    {"steam_upload_score_buffer", F_SteamUploadScoreBuffer, 3},
    {"steam_upload_score_buffer_ext", F_SteamUploadScoreBufferExt, 4},
    {"steam_download_scores", F_SteamDownloadScores, 3},
    {"steam_download_scores_around_user", F_SteamDownloadScoresAroundUser, 3},
    {"steam_download_friends_scores", F_SteamDownloadFriendsScores, 1},
};

}  // namespace

// The unnamed namespace hides kRows, so other files reach these bindings only through this object,
// which is external thanks to its extern declaration in Function_Steam.h.
const BuiltinTable SteamStats_Builtins = kRows;
