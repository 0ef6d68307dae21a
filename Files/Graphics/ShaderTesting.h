#pragma once
// Game shaders for tests: a SHDR chunk built in memory (a whole data file holding only it) and
// loaded through the chunk receiver, and a few GLSL texts that draw with the 24-byte layout.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Files/Graphics/Shader.h"
#include "Files/Run/GameFileChunks.h"
#include "Files/File/GameFileReader.h"

struct TestShaderEntry {
    std::string name;
    uint32_t type = 2;
    std::optional<std::string> vertex, pixel;
    std::vector<std::string> attributes = {"in_Position", "in_Color", "in_TexCoord"};
};

// A data file: "FORM", its length, then one SHDR chunk of the entries (nullopt: an offset of 0).
inline std::vector<uint8_t> TestShaderFile(const std::vector<std::optional<TestShaderEntry>>& entries) {
    std::vector<uint8_t> body;
    constexpr uint32_t kBodyStart = 16;  // FORM header and the chunk header
    auto u32 = [&body](size_t at, uint32_t value) { std::memcpy(body.data() + at, &value, 4); };
    auto reserve = [&body](size_t bytes) {
        size_t at = body.size();
        body.resize(at + bytes, 0);
        return at;
    };
    auto text = [&](const std::string& s) {
        size_t at = reserve(s.size() + 1);
        std::memcpy(body.data() + at, s.c_str(), s.size());
        return static_cast<uint32_t>(kBodyStart + at);
    };
    reserve(4 + 4 * entries.size());
    u32(0, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i]) continue;
        const TestShaderEntry& e = *entries[i];
        size_t at = reserve(44 + 4 * e.attributes.size());
        u32(4 + 4 * i, static_cast<uint32_t>(kBodyStart + at));
        u32(at, text(e.name));
        u32(at + 4, e.type);
        if (e.vertex) u32(at + 32, text(*e.vertex));
        if (e.pixel) u32(at + 36, text(*e.pixel));
        u32(at + 40, static_cast<uint32_t>(e.attributes.size()));
        for (size_t a = 0; a < e.attributes.size(); ++a) u32(at + 44 + 4 * a, text(e.attributes[a]));
    }
    std::vector<uint8_t> file(kBodyStart + body.size());
    auto put = [&file](size_t at, uint32_t value) { std::memcpy(file.data() + at, &value, 4); };
    std::memcpy(file.data(), "FORM", 4);
    put(4, static_cast<uint32_t>(file.size() - 8));
    std::memcpy(file.data() + 8, "SHDR", 4);
    put(12, static_cast<uint32_t>(body.size()));
    std::memcpy(file.data() + kBodyStart, body.data(), body.size());
    return file;
}

// Loads the entries as the game data file's chunk pass would.
inline bool LoadTestShaders(const std::vector<std::optional<TestShaderEntry>>& entries) {
    std::vector<uint8_t> bytes = TestShaderFile(entries);
    GameFileBlock block = GameFileBlock::Copy(bytes.data(), bytes.size());
    GameChunk chunk;
    chunk.file = &block;
    chunk.tag = ChunkTag("SHDR");
    chunk.offset = 16;
    chunk.length = static_cast<uint32_t>(bytes.size() - 16);
    ChunkReader reader(chunk);
    return Shader_Load(reader, GameFileInfo{});
}

// Vertex text for the 24-byte layout; zd_Matrices[4] is world-view-projection.
inline std::string TestVertexShader(bool rowVectorsOnTheLeft = false) {
    return std::string(
               "#version 330 core\nuniform mat4 zd_Matrices[5];\n"
               "in vec3 in_Position;\nin vec4 in_Color;\nin vec2 in_TexCoord;\n"
               "out vec2 v_uv;\nout vec4 v_colour;\nvoid main() {\n") +
           (rowVectorsOnTheLeft ? "    gl_Position = vec4(in_Position, 1.0) * zd_Matrices[4];\n"
                                : "    gl_Position = zd_Matrices[4] * vec4(in_Position, 1.0);\n") +
           "    v_uv = in_TexCoord;\n    v_colour = in_Color;\n}\n";
}

inline std::string TestPixelShader(const std::string& body, const std::string& declarations = "") {
    return "#version 330 core\n" + declarations + "in vec2 v_uv;\nin vec4 v_colour;\nout vec4 o_colour;\n" +
           "void main() {\n    " + body + "\n}\n";
}
