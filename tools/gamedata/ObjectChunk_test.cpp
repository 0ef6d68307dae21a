// The object chunk as the data tool writes and prints it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/gamedata/GameData.h"

namespace {

// Builds a file from the JSON and dumps it again. The checks here are not fatal, so a refused
// build still goes on to the dump and the caller gets whatever text came out.
std::string BuildAndDump(const std::string& json) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(GameData_Build(json, file, error)) << error;
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string text;
    EXPECT_TRUE(GameData_Dump(block, text)) << text;
    return text;
}

TEST(ObjectChunk, WrittenObjectsDumpWithTheirFieldsAndEvents) {
    std::string text = BuildAndDump(R"({"chunks": [
        {"tag": "GEN8", "bytecode_version": 17},
        {"tag": "OBJT", "objects": [
            {"name": "obj_player", "sprite": 3, "mask": 1, "depth": -5, "solid": true, "persistent": true,
             "physics": {"uses_physics": true, "shape": 1, "points": [{"x": 0, "y": 0}, {"x": 8, "y": 0}]},
             "events": [{"type": 0, "code_index": 4}, {"with": "obj_wall", "code_index": 5},
                        {"type": 7, "subtype": 13, "code_index": 6}]},
            null,
            {"name": "obj_wall", "parent": 0, "visible": false}
        ]}
    ]})");
    // The second event gives only "with": obj_wall stands at index 2, so it prints as type 4
    // subtype 2, although that object comes later in the list. The newline straight after "depth
    // 0" in the last entry shows that "visible": false leaves no flag word behind.
    const char* expected[] = {
        "  objects 3\n",
        "  0 \"obj_player\" sprite 3 mask 1 parent -1 depth -5 visible solid persistent\n",
        "    physics shape 1 points 2",
        "    event 0 0 code_index 4\n    event 4 2 code_index 5\n    event 7 13 code_index 6\n",
        "  1 (none)\n",
        "  2 \"obj_wall\" sprite -1 mask -1 parent 0 depth 0\n",
    };
    // Each entry is searched for on its own, so order is checked only inside an entry that spans
    // several lines.
    for (const char* line : expected) EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
}

TEST(ObjectChunk, DescriptionFaultsNameTheirPlace) {
    // The objects text becomes the OBJT array and version the GEN8 bytecode_version, which lets
    // the physics case run at 5, below the 6 that its message asks for.
    struct {
        const char* objects;
        const char* version;
        const char* error;
    } cases[] = {
        {R"([{"name": "a", "events": [{"with": "b", "code_index": 0}]}])", "17", "\"with\" names no object: b"},
        {R"([{"name": "a", "events": [{"type": 3}]}])", "17", "\"code_index\" is required"},
        {R"([{"name": "a", "physics": {"shape": 0}}])", "5", "needs bytecode_version 6"},
        {R"([{"name": "a", "colour": 1}])", "17", "objects[0]: unknown key \"colour\""},
    };
    for (const auto& c : cases) {
        std::string json = std::string(R"({"chunks": [{"tag": "GEN8", "bytecode_version": )") + c.version +
                           R"(}, {"tag": "OBJT", "objects": )" + c.objects + "}]}";
        std::vector<uint8_t> file;
        std::string error;
        EXPECT_FALSE(GameData_Build(json, file, error)) << c.objects;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.objects << "\n" << error;
    }
}

}  // namespace
