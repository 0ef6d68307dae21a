/*
 * Runs the Steam built-ins by name against a double of the Steam client and checks three things:
 * what reached the client, which events came back and what the console says. A test first sets the
 * double's fields, then makes the call, then runs Frame() to let the answer through. Requests that
 * need a leaderboard take one frame for the look-up and another for the answer; simpler ones
 * answer in the next frame. Events are matched to requests by the id that the call returned.
 */
#include <gtest/gtest.h>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/File/FileWhitelist.h"
#include "Files/File/LoadSave.h"
#include "Files/Steam/SteamTestWorld.h"
#include "Files/Steam/SteamUserStats.h"
#include "host/steam/testing/SteamDouble.h"

namespace {

// Fixture whose tests begin with Steam already started for application 12345 and an empty console,
// but with the statistics not yet arrived.
class SteamServices : public SteamWorld {
protected:
    // The base goes first because it resets the modules and makes the program folder. The double
    // exists by then, since gtest constructs the fixture before it calls SetUp.
    void SetUp() override {
        SteamWorld::SetUp();
        Start(12345);
        ASSERT_TRUE(Steam_IsInitialised());
        // Drops the start-up messages, so that tests can compare the whole console text and not
        // just search in it.
        console.text.clear();
    }
    // Statistics arrive as the client answers the start-up's request.
    void StatsArrive() {
        // The first field repeats the application id given to Start.
        steam.Broadcast(UserStatsReceived_t{12345, 1, steam.steamId});
        Frame();
        ASSERT_EQ(Real("steam_stats_ready"), 1);
    }
    // Makes a 512-byte buffer whose first bytes count 1, 2, 3 and so on, wrapping to 0 at the
    // 256th. The write position is set to the count because the uploads take their length from it:
    // Buffer(300) is reported as 300 bytes, not 512. The count must not exceed 512.
    int32_t Buffer(int bytes) {
        const int32_t index = Buffer_Create(512, 1, 1);
        IBuffer* buffer = Buffer_Get(index);
        for (int i = 0; i < bytes; ++i) buffer->m_pData[i] = static_cast<uint8_t>(i + 1);
        buffer->m_Position = bytes;
        return index;
    }

    // Lives as long as the fixture, so it is still there when TearDown resets Steam.
    SteamDouble steam;
};

TEST_F(SteamServices, UploadsBeforeTheLookUpAreQueuedAndSentNewestFirst) {
    steam.boards.push_back({"scores", {}});
    const double first = Real("steam_upload_score", {S("scores"), N(10)});
    const double second = Real("steam_upload_score", {S("scores"), N(20)});
    EXPECT_EQ(second, first + 1);
    // One look-up serves both posts; the second joins the queue of the first.
    EXPECT_EQ(steam.finds, std::vector<std::string>{"find:scores"});
    EXPECT_TRUE(steam.uploads.empty());
    std::vector<Received> events = Frame();  // found; the queue is sent
    ASSERT_EQ(steam.uploads.size(), 2u);
    // The score of 20 was posted last and leaves first, so its event also comes first below.
    EXPECT_EQ(steam.uploads[0].score, 20);
    EXPECT_EQ(steam.uploads[1].score, 10);
    events = Frame();  // the uploads answer
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type(), "leaderboard_upload");
    EXPECT_EQ(events[0].reals.at("post_id"), second);
    EXPECT_EQ(events[0].texts.at("lb_name"), "scores");
    EXPECT_EQ(events[0].reals.at("success"), 1);
}

TEST_F(SteamServices, NotLoggedOnRefusesLeaderboardsWithTheirLines) {
    steam.loggedOn = false;
    // Refused uploads and downloads return -1, while a refused creation returns 0.
    EXPECT_EQ(Real("steam_upload_score", {S("b"), N(1)}), -1);
    EXPECT_EQ(Real("steam_download_scores", {S("b"), N(1), N(10)}), -1);
    EXPECT_EQ(Real("steam_create_leaderboard", {S("b"), N(1), N(1)}), 0);
    EXPECT_EQ(console.text,
              "Upload score failed: must be logged on\nDownload scores failed: must be logged on\n"
              "Create leaderboard failed: must be logged on\n");
    // The refusal comes before any look-up is sent to the client.
    EXPECT_TRUE(steam.finds.empty());
}

TEST_F(SteamServices, BufferDetailsArePaddedToWholeWordsAndCutAt256Bytes) {
    steam.boards.push_back({"b", {}});
    // Creating the board and running a frame makes it known, so the uploads below go out at once
    // without a frame between.
    Real("steam_create_leaderboard", {S("b"), N(2), N(1)});
    Frame();
    Real("steam_upload_score_buffer", {S("b"), N(5), N(Buffer(5))});
    ASSERT_EQ(steam.uploads.size(), 1u);
    // Bytes 1 to 4 form the little-endian word 0x04030201; the fifth byte is filled up with three
    // zero bytes to give 0x00000005.
    EXPECT_EQ(steam.uploads[0].details, (std::vector<int32_t>{0x04030201, 0x00000005}));
    Real("steam_upload_score_buffer_ext", {S("b"), N(6), N(Buffer(300)), N(1)});
    EXPECT_NE(console.text.find("requested upload of 300 bytes was truncated to max of 256 bytes\n"),
              std::string::npos);
    ASSERT_EQ(steam.uploads.size(), 2u);
    // 300 bytes are cut to 256, which makes 256 / 4 = 64 words.
    EXPECT_EQ(steam.uploads[1].details.size(), 64u);
    EXPECT_EQ(steam.uploads[1].method, 2);
}

TEST_F(SteamServices, DownloadsReportAtMostAHundredEntriesAndTheirText) {
    SteamDouble::Board board{"b", {}};
    // An entry holds user, rank, score and details. The last one, i = 149, is user 249 with rank
    // 150 and score 851.
    for (int i = 0; i < 150; ++i) board.entries.push_back({100u + i, i + 1, 1000 - i, {}});
    steam.boards.push_back(board);
    steam.boards.push_back({"empty", {}});
    steam.boards.push_back({"named", {{7, 1, 42, {1, 2, 3}}}});
    // Quotes and backslashes in a name must come out escaped, or the entries text would not parse
    // as JSON.
    steam.friendNames[7] = "a \"quoted\" \\ name";
    const double friends = Real("steam_download_friends_scores", {S("b")});
    const double empty = Real("steam_download_scores", {S("empty"), N(1), N(10)});
    const double named = Real("steam_download_scores_around_user", {S("named"), N(-1), N(1)});
    // Nothing is requested yet, because all three boards still have to be found.
    EXPECT_EQ(steam.downloads.size(), 0u);
    Frame();  // found, sent
    ASSERT_EQ(steam.downloads.size(), 3u);
    std::vector<Received> events = Frame();  // answered and completed
    ASSERT_EQ(events.size(), 3u);
    // Keyed by request id, so the checks do not depend on the order in which the answers arrive.
    std::map<double, Received> byId;
    for (const Received& e : events) byId[e.reals.at("id")] = e;
    EXPECT_EQ(byId[friends].reals.at("num_entries"), 100);
    EXPECT_EQ(byId[empty].reals.at("num_entries"), 0);
    // A board without entries still yields a complete JSON object with an empty array.
    EXPECT_EQ(byId[empty].texts.at("entries"), "{\n\"entries\": [\n]}");
    // The details 1, 2, 3 are three little-endian words, 12 bytes in all, and so 16 base64
    // characters without padding.
    EXPECT_EQ(byId[named].texts.at("entries"),
              "{\n\"entries\": [\n{ \"name\":\"a \\\"quoted\\\" \\\\ name\" , \"score\":42 , \"rank\":1, "
              "\"data\":\"AQAAAAIAAAADAAAA\" }\n]}");
    EXPECT_EQ(byId[named].reals.at("status"), 0);
}

TEST_F(SteamServices, AnUnknownBoardFailsItsQueuedDownloadWithStatusMinusOne) {
    const double id = Real("steam_download_scores", {S("nowhere"), N(1), N(10)});
    // A single frame is enough: the look-up fails and the download itself is never sent.
    std::vector<Received> events = Frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reals.at("id"), id);
    EXPECT_EQ(events[0].reals.at("status"), -1);
    // The name is looked up among the reals: a failed download carries the number 0 there instead
    // of a text.
    EXPECT_EQ(events[0].reals.at("lb_name"), 0);
}

TEST_F(SteamServices, LongBoardNamesCompareOnTheirFirst128Bytes) {
    const std::string base(128, 'n');
    steam.boards.push_back({base + "-long", {}});
    Real("steam_upload_score", {S((base + "-long").c_str()), N(1)});
    // Differs from the first name only after byte 128, so it finds the record already made and
    // starts no second look-up.
    Real("steam_upload_score", {S((base + "-other").c_str()), N(2)});
    EXPECT_EQ(steam.finds.size(), 1u);  // one record for both
}

TEST_F(SteamServices, StatisticsWaitForArrivalAndAFailedStoreIsRetried) {
    steam.achievements["WIN"] = false;
    // Before the statistics arrive the call returns 0 and leaves the client's achievement alone.
    EXPECT_EQ(Real("steam_set_achievement", {S("WIN")}), 0);
    EXPECT_FALSE(steam.achievements["WIN"]);
    StatsArrive();
    EXPECT_EQ(Real("steam_set_achievement", {S("WIN")}), 1);
    steam.storeStatsAnswer = false;
    // The client refuses both stores, so the change stays pending and each frame tries again: two
    // calls.
    Frame();
    Frame();
    EXPECT_EQ(steam.storeStatsCalls, 2);
    steam.storeStatsAnswer = true;
    Frame();
    Frame();
    EXPECT_EQ(steam.storeStatsCalls, 3);  // not repeated before the stored callback
    steam.Broadcast(UserStatsStored_t{12345, 1});
    Frame();
    EXPECT_NE(console.text.find("StoreStats - success\n"), std::string::npos);
    EXPECT_EQ(Real("steam_get_achievement", {S("WIN")}), 1);
}

TEST_F(SteamServices, CloudFilesWriteReadAndRefuse) {
    EXPECT_EQ(Real("steam_file_write", {S("a.txt"), S("abc"), N(3)}), 1);
    // The text comes back without padding or terminator, matching the size of 3 checked next.
    EXPECT_EQ(Text("steam_file_read", {S("a.txt")}), "abc");
    EXPECT_EQ(Real("steam_file_size", {S("a.txt")}), 3);
    EXPECT_EQ(steam.syncPlatforms["a.txt"], 0xFFFFFFFFu);
    // A size beyond the text is cut to it.
    EXPECT_EQ(Real("steam_file_write", {S("b.txt"), S("xy"), N(1000)}), 1);
    EXPECT_EQ(steam.cloudFiles["b.txt"], "xy");
    console.text.clear();
    // Text() would give "<not a string>" for another kind, so this also shows that a missing file
    // reads as a string.
    EXPECT_EQ(Text("steam_file_read", {S("missing")}), "");
    EXPECT_EQ(console.text, "File read failed: file does not exist\n");
}

TEST_F(SteamServices, OnePublishAtATimeAndItStartsAfterItsShares) {
    steam.cloudFiles["item.dat"] = "x";
    steam.cloudFiles["preview.png"] = "p";
    EXPECT_EQ(Real("steam_publish_workshop_file", {S("item.dat"), S("preview.png"), S("T"), S("D")}), 1);
    EXPECT_EQ(Real("steam_publish_workshop_file", {S("item.dat"), S(""), S("T"), S("D")}), 0);
    EXPECT_NE(console.text.find("Workshop publish already in progress...\n"), std::string::npos);
    // Both shares belong to the first publish; the refused one added none.
    EXPECT_EQ(steam.shares.size(), 2u);
    Frame();  // both shares answer; the publish starts
    ASSERT_EQ(steam.publishes.size(), 1u);
    EXPECT_EQ(steam.publishes[0].appId, 12345u);
    Frame();
    EXPECT_NE(console.text.find("workshop publish success\n"), std::string::npos);
    // Accepted again, since the first publish has finished and no longer blocks others.
    EXPECT_EQ(Real("steam_publish_workshop_file", {S("item.dat"), S(""), S("T"), S("D")}), 1);
}

TEST_F(SteamServices, WorkshopInstallInfoWhitelistsAndProgressNamesItsStatus) {
    const std::string folder = (programFolder / "item").string();
    steam.items[9].installed = true;
    steam.items[9].folder = folder;
    // A map index of -1 asks for no map, yet the folder is whitelisted all the same.
    EXPECT_EQ(Real("steam_ugc_get_item_install_info", {N(9), N(-1)}), 1);
    EXPECT_TRUE(FileWhitelist_Allows(g_FileWriteWhitelist, folder + "/data.bin"));
    const int32_t map = static_cast<int32_t>(DsMap_Create());
    // One of the codes outside 0 to 5, for which there is no status name.
    steam.updateStatus = 7;
    EXPECT_EQ(Real("steam_ugc_get_item_update_progress", {N(1), N(map)}), 1);
    // This key is not passed to Call, which would free it, so the test frees it itself.
    ScriptValue key = S("status_string");
    EXPECT_STREQ(ScriptValue_GetCString(&DsMap_Find(map)->FindEntry(key)->value), "unknown");
    ScriptValue_Free(&key);
}

TEST_F(SteamServices, WorkshopEventsCarryTheirIdsAndIgnoreOtherApplications) {
    // Application 999 is not the running one, so its broadcast is dropped before an event is made.
    steam.Broadcast(ItemInstalled_t{999, 5});
    EXPECT_TRUE(Frame().empty());
    steam.Broadcast(ItemInstalled_t{12345, 5});
    std::vector<Received> events = Frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type(), "ugc_item_installed");
    EXPECT_EQ(events[0].ints.at("published_file_id"), 5);

    ScriptValue query = Call("steam_ugc_create_query_all", {N(0), N(0), N(1)});
    ASSERT_EQ(query.Kind(), VALUE_INT64);
    const double sent = Real("steam_ugc_send_query", {query});
    events = Frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reals.at("id"), sent);
    EXPECT_EQ(events[0].reals.at("num_results"), 0);
    // The list is left out, not empty, when a query returns nothing.
    EXPECT_EQ(events[0].lists.count("results_list"), 0u);

    steam.queryResults = {21, 22};
    // Makes result 0 unreadable: item 21 is skipped and the list holds item 22 alone.
    steam.unreadableResults = {0};
    ScriptValue second = Call("steam_ugc_create_query_user", {N(0), N(0), N(0), N(1)});
    Real("steam_ugc_send_query", {second});
    events = Frame();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].lists.at("results_list").size(), 1u);
    EXPECT_EQ(events[0].lists.at("results_list")[0].at("published_file_id"), "22");
}

TEST_F(SteamServices, DownloadTargetsStayInTheSaveArea) {
    EXPECT_EQ(Real("steam_ugc_download", {N(77), S("../../outside.bin")}), -1);
    EXPECT_TRUE(steam.ugcDownloads.empty());
    const double id = Real("steam_ugc_download", {N(77), S("mods/in.bin")});
    ASSERT_EQ(steam.ugcDownloads.size(), 1u);
    // rfind from position 0 can match only at the start, so this checks that the path begins with
    // the save directory.
    EXPECT_EQ(steam.ugcDownloads[0].location.rfind(LoadSave_GetSaveDirectory(), 0), 0u);
    std::vector<Received> events = Frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reals.at("id"), id);
    // The event repeats the name as the script gave it, not the resolved path.
    EXPECT_EQ(events[0].texts.at("dest_filename"), "mods/in.bin");
}

TEST_F(SteamServices, OverlayScreenshotsAndPersonaRequests) {
    EXPECT_EQ(Real("steam_activate_overlay", {N(6)}), 0);
    EXPECT_EQ(Real("steam_activate_overlay", {N(-1)}), 0);
    EXPECT_EQ(Real("steam_activate_overlay", {N(5)}), 1);
    EXPECT_EQ(steam.overlays, std::vector<std::string>{"dialog:Achievements"});

    steam.Broadcast(ScreenshotRequested_t{});
    // Two requests before a frame still read as one: the first query answers 1 and clears the
    // flag.
    steam.Broadcast(ScreenshotRequested_t{});
    Frame();
    EXPECT_EQ(Real("steam_is_screenshot_requested"), 1);
    EXPECT_EQ(Real("steam_is_screenshot_requested"), 0);

    // A name Steam still fetches: no event, and the ids run on.
    steam.unknownUsers.insert(66);
    const double n = Real("steam_get_user_persona_name", {ScriptValue::Int64(66)});
    EXPECT_EQ(Real("steam_ugc_subscribe_item", {N(3)}), n + 1);
    // Takes the subscription's answer out of the way, so the next frame holds the persona event
    // alone.
    Frame();
    // A known name answers at once with the request's id.
    steam.friendNames[55] = "Friend";
    const double known = Real("steam_get_user_persona_name", {ScriptValue::Int64(55)});
    std::vector<Received> events = Frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type(), "user_persona_name");
    EXPECT_EQ(events[0].reals.at("id"), known);
    EXPECT_EQ(events[0].texts.at("persona_name"), "Friend");
    EXPECT_EQ(events[0].ints.at("steamid"), 55);
}

}  // namespace
