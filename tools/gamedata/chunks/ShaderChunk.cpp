// "SHDR" (game shaders: a name, a type and eight texts each, of which "vertex" and "pixel" are the
// two the runner builds, plus the vertex text's input names).
//
//     {"tag": "SHDR", "shaders": [{"name": "shd_glow", "type": 2, "vertex": "#version 330 core ...",
//                                  "pixel": "...", "texts": [six texts for other targets, null for none],
//                                  "attributes": ["in_Position", "in_Color", "in_TexCoord"]}, null]}
//
// Without "attributes" the names are the vertex text's "in" declarations, in order.

#include <regex>

#include "Files/Graphics/Shader.h"
#include "tools/gamedata/ChunkModule.h"

namespace {

// Collects the input names in the order they appear in the text. An empty text gives an empty
// list.
std::vector<std::string> InputsOf(const std::string& vertex) {
    // A declaration must follow the start of the text, a semicolon or a newline, may carry a
    // layout(...) prefix, and has exactly one type word and one name before its semicolon. From
    // "in vec3 in_Position;" the third group takes "in_Position". Being static, the pattern is
    // built once.
    static const std::regex kInput(R"((^|[;\n])\s*(layout\s*\([^)]*\)\s*)?in\s+\w+\s+(\w+)\s*;)");
    std::vector<std::string> names;
    for (std::sregex_iterator it(vertex.begin(), vertex.end(), kInput), end; it != end; ++it) names.push_back((*it)[3]);
    return names;
}

// Writes the offset words, 0 for a null shader, then one record for each shader present: name,
// type, text slots, and the input names with their count.
void WriteShaders(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    auto shaders = entry.Objects("shaders");
    blob.U32(static_cast<uint32_t>(shaders.size()));
    for (size_t i = 0; i < shaders.size(); ++i) {
        if (shaders[i])
            blob.Ref(AtLabel("SHDR#" + std::to_string(i)));
        else
            blob.U32(0);
    }
    for (size_t i = 0; i < shaders.size(); ++i) {
        if (!shaders[i]) continue;
        DescObject& shader = *shaders[i];
        blob.Label("SHDR#" + std::to_string(i));
        blob.TextRef(shader.RequiredString("name"));
        const int64_t type = shader.Int("type", 2);
        // The type shares its word with the extension bit, so it has to stay below that bit; a
        // larger number would make the entry read as extended.
        if (type < 0 || type >= kShaderExtensionBit) shader.Fail("type must be from 0 to 2^31 - 1");
        blob.U32(static_cast<uint32_t>(type));
        std::vector<std::optional<std::string>> others = shader.OptionalStrings("texts");
        if (others.size() > kShaderVertexSlot) shader.Fail("texts holds at most six texts");
        // Pads the list with nulls so that the vertex text lands in slot kShaderVertexSlot. Given
        // two texts, four empty slots are added. The size check comes first, since resize would
        // silently cut a longer list.
        others.resize(kShaderVertexSlot);
        for (const auto& text : others) blob.OptionalTextRef(text ? &*text : nullptr);
        const std::optional<std::string> vertex = shader.OptionalString("vertex");
        const std::optional<std::string> pixel = shader.OptionalString("pixel");
        // Vertex comes before pixel, directly after the other texts, as the slot numbers used by
        // DumpShaders require.
        blob.OptionalTextRef(vertex ? &*vertex : nullptr);
        blob.OptionalTextRef(pixel ? &*pixel : nullptr);
        // An "attributes" key wins even when its list is empty, which is the way to ask for no
        // names at all. Without the key and without a vertex text, the list is also empty.
        std::vector<std::string> attributes =
            shader.Has("attributes") ? shader.Strings("attributes") : InputsOf(vertex.value_or(""));
        blob.U32(static_cast<uint32_t>(attributes.size()));
        for (const std::string& a : attributes) blob.TextRef(a);
        shader.Finish();
    }
    entry.Finish();
}

// Shows which text slots are filled but not the texts themselves, so the output stays short.
bool DumpShaders(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<ShaderChunkEntry> shaders;
    if (!Shader_ParseChunk(chunk, shaders)) return false;
    out.Line("shaders %zu", shaders.size());
    for (size_t i = 0; i < shaders.size(); ++i) {
        const ShaderChunkEntry& s = shaders[i];
        if (!s.present) {
            out.Line("%zu (none)", i);
            continue;
        }
        std::string slots;
        for (int t = 0; t < kShaderTextSlots; ++t) {
            if (!s.texts[t]) continue;
            if (!slots.empty()) slots += ' ';
            // The two slots the runner builds are shown by name, the others by number. A shader
            // with texts in slot 0 and both named slots prints "slots [0 vertex pixel]".
            slots += t == kShaderVertexSlot ? "vertex" : t == kShaderPixelSlot ? "pixel" : std::to_string(t);
        }
        out.Line("%zu %s type %u%s slots [%s]", i, DumpText::Quote(s.name).c_str(), s.type,
                 s.extension ? " extended" : "", slots.c_str());
        std::string attributes;
        // The separator goes before every name but the first, so the brackets hold no stray space.
        for (const char* a : s.attributes) attributes += (attributes.empty() ? "" : " ") + DumpText::Quote(a);
        out.Line("  attributes [%s]", attributes.c_str());
    }
    return true;
}

}  // namespace

extern const ChunkModule kShadersModule = {{"SHDR", nullptr}, WriteShaders, DumpShaders};
