/*
 * Checks the PATH and TMLN chunks by building a file from JSON and searching its dump for expected
 * text. DumpOf does both steps and hands the dump's verdict back through a flag, so one test can
 * demand a sound dump and the other a failed one that still explains itself. Descriptions that
 * must be refused go straight to GameData_Build, because DumpOf expects its build to succeed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/gamedata/GameData.h"

namespace {

std::string DumpOf(const std::string& chunks, bool* sound) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(GameData_Build(R"({"chunks": [)" + chunks + "]}", file, error)) << error;
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string text;
    *sound = GameData_Dump(block, text);
    return text;
}

TEST(PathTimeLineChunks, WrittenPathsAndTimelinesDumpAsTheRunnerReadsThem) {
    bool sound = false;
    const std::string text = DumpOf(R"(
        {"tag": "PATH", "paths": [
            {"name": "path_loop", "kind": "smooth", "precision": 6,
             "points": [{"x": 1.5, "y": 2}, {"x": 10, "y": 20, "speed": 50}]},
            null]},
        {"tag": "TMLN", "timelines": [null,
            {"name": "tl_intro", "moments": [{"step": 0, "code_index": 12}, {"step": 90}]}]})",
                                    &sound);
    EXPECT_TRUE(sound) << text;
    // Several values are defaults: the first point gives no speed and prints 100, the path gives
    // no "closed" and prints 1, and the moment at step 90 has no code and prints -1.
    const char* expected[] = {
        "  paths 2\n",
        "  0 \"path_loop\" kind 1 closed 1 precision 6 points 2\n",
        "    (1.5, 2) speed 100\n    (10, 20) speed 50\n",
        "  1 (none)\n",
        "  timelines 2\n  0 (none)\n",
        "  1 \"tl_intro\" moments 2\n    step 0 code_index 12\n    step 90 code_index -1\n",
    };
    for (const char* line : expected) EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
}

TEST(PathTimeLineChunks, BadDescriptionsAndBadDataAreNamed) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(
        GameData_Build(R"({"chunks": [{"tag": "PATH", "paths": [{"name": "p", "kind": "curvy"}]}]})", file, error));
    EXPECT_NE(error.find("chunks[0] (PATH).paths[0]: kind must be"), std::string::npos) << error;

    // Starts true so that the dump has to clear it. Two moments at step 5 pass the build and are
    // caught on reading, since equal steps already count as out of order.
    bool sound = true;
    const std::string text = DumpOf(R"({"tag": "TMLN", "timelines": [
        {"name": "tl", "moments": [{"step": 5, "code_index": 1}, {"step": 5, "code_index": 2}]}]})",
                                    &sound);
    EXPECT_FALSE(sound);
    EXPECT_NE(text.find("out of step order (step 5 after 5)"), std::string::npos) << text;
}

}  // namespace
