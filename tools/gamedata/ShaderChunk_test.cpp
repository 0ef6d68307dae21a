/*
 * Checks the SHDR chunk from both ends: shaders described in JSON must build and dump with the
 * expected names, types, text slots and inputs, and faulty descriptions must be refused with a
 * message that points at the fault. The helper serves the first kind and returns the dump's
 * verdict through a flag; the second calls GameData_Build directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Graphics/Shader.h"
#include "tools/gamedata/GameData.h"

namespace {

std::string DumpShaderChunks(const std::string& chunks, bool* sound) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(GameData_Build(R"({"chunks": [)" + chunks + "]}", file, error)) << error;
    GameFileBlock block = GameFileBlock::Copy(file.data(), file.size());
    std::string text;
    *sound = GameData_Dump(block, text);
    return text;
}

// The dump lists what the runner's parser reads: names, types, the present text slots and the
// input names, which default to the vertex text's "in" declarations in order.
TEST(ShaderChunk, WrittenShadersDumpAsTheRunnerReadsThem) {
    bool sound = false;
    // The null in "texts" leaves slot 0 empty, so only slot 1 is listed beside vertex and pixel.
    // The indented "in" line must be found too. The last shader has no vertex text to take inputs
    // from and names its own, and without a given type it prints type 2.
    const std::string text = DumpShaderChunks(R"({"tag": "SHDR", "shaders": [
        {"name": "shd_glow", "type": 1,
         "vertex": "#version 330 core\nin vec3 in_Position;\nin vec4 in_Color;\n  in vec2 in_TexCoord1;\nvoid main() {}\n",
         "pixel": "#version 330 core\nvoid main() {}\n", "texts": [null, "glsl es text"]},
        null,
        {"name": "only_pixel", "pixel": "error X3501", "attributes": ["in_Normal"]}]})",
                                              &sound);
    EXPECT_TRUE(sound) << text;
    EXPECT_NE(text.find("shaders 3"), std::string::npos) << text;
    EXPECT_NE(text.find("0 \"shd_glow\" type 1 slots [1 vertex pixel]"), std::string::npos) << text;
    EXPECT_NE(text.find("attributes [\"in_Position\" \"in_Color\" \"in_TexCoord1\"]"), std::string::npos) << text;
    EXPECT_NE(text.find("1 (none)"), std::string::npos) << text;
    EXPECT_NE(text.find("2 \"only_pixel\" type 2 slots [pixel]"), std::string::npos) << text;
    EXPECT_NE(text.find("attributes [\"in_Normal\"]"), std::string::npos) << text;
}

TEST(ShaderChunk, BadDescriptionsAreRefused) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(GameData_Build(R"({"chunks": [{"tag": "SHDR", "shaders": [{"type": 1}]}]})", file, error));
    EXPECT_NE(error.find("name"), std::string::npos) << error;
    // Seven texts, one more than the limit of six that the message must mention.
    EXPECT_FALSE(GameData_Build(
        R"({"chunks": [{"tag": "SHDR", "shaders": [{"name": "s", "texts": ["1", "2", "3", "4", "5", "6", "7"]}]}]})",
        file, error));
    EXPECT_NE(error.find("six"), std::string::npos) << error;
}

}  // namespace
