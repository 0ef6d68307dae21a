// The second game's data files: what the loader reads from them, what the loaded game finds at the
// indices its code uses, and the generator's refusal of a description that names what the
// manifest lacks.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "games/second/testing/SecondGameFixture.h"
#include "games/second/tests/SecondGameTesting.h"
#include "host/process/HostProcess.h"
#include "host/testing/TestProcess.h"
#include "tests/support/BuiltinCall.h"
#include "tools/gamedata/GameData.h"
#include "tools/gamedata/describe/BitmapFont.h"

using namespace secondgame;

namespace {

// The tests look at a data file in two ways: as the text GameData_Dump makes of it, searched for
// exact lines, or through the running game's built-ins, which answer from what was loaded.
class SecondData : public SecondGameTest {
protected:
    // Failures here are EXPECTs, so an empty or unreadable file marks the test as failed but still
    // returns whatever text there is, and the caller's searches run on it.
    std::string Dump(const std::filesystem::path& file) {
        const std::string bytes = ReadText(file);
        EXPECT_FALSE(bytes.empty()) << file;
        std::string dump;
        EXPECT_TRUE(GameData_Dump(GameFileBlock::View(bytes.data(), bytes.size()), dump)) << dump;
        return dump;
    }
    // The number is read out before the result is freed. It suits built-ins that answer with a
    // number; for an array, call CallBuiltin directly and free the result after its last element
    // is read.
    double Call(const char* builtin, std::vector<ScriptValue> args) {
        ScriptValue result = CallBuiltin(builtin, std::move(args));
        const double value = ScriptValue_ToReal(result);
        ScriptValue_Free(&result);
        return value;
    }
};

// Objects and rooms named and ordered as the code numbers them, one code entry per function
// record under its name, and the resources the code names.
TEST_F(SecondData, TheDataFileHoldsWhatTheCodeNumbers) {
    DrawNoPixels();
    const std::string dump = Dump(DataFile());
    for (const char* count :
         {"objects 161", "rooms 18", "entries 1361", "scripts 59", "timelines 2", "shaders 6", "sprites 246"}) {
        // The two spaces in front and the line break behind make this match a whole line, so
        // "objects 161" is not satisfied by a count of 1610.
        EXPECT_NE(dump.find(std::string("  ") + count + "\n"), std::string::npos) << count;
    }
    // Both lists include the first and the last index (160 of 161 objects, 17 of 18 rooms). An
    // entry added or lost in between shifts the later ones, so the last spot fails even if the
    // first still fits.
    const struct {
        const char* chunk;
        int index;
        const char* name;
    } spots[] = {{"OBJT", 0, "mirvo"},         {"OBJT", 19, "camCheck"},
                 {"OBJT", 150, "stillCam"},    {"OBJT", 160, "obj_bridgeGirlSky"},
                 {"ROOM", 0, "room_init"},     {"ROOM", 5, "surfaceRoom"},
                 {"ROOM", 17, "room_hardBass"}};
    for (const auto& spot : spots) {
        const size_t chunk = dump.find(std::string("\n") + spot.chunk + " ");
        ASSERT_NE(chunk, std::string::npos) << spot.chunk;
        const std::string line = "\n  " + std::to_string(spot.index) + " \"" + spot.name + "\"";
        // Entry lines look alike in different chunks, so the search starts at the chunk's own
        // heading and cannot be satisfied by an earlier chunk.
        EXPECT_NE(dump.find(line, chunk), std::string::npos) << spot.chunk << line;
    }

    CompiledGameLink link{};
    SecondGame_FillLinkRecord(&link);
    // Group 1 is the entry's index and group 2 its name. Only entries of length 0 match, so the
    // total of 1361 below also shows that no entry carries bytecode.
    static const std::regex entry("\n  (\\d+) \"([A-Za-z0-9_]+)\" length 0 bytecode");
    const size_t code = dump.find("\nCODE ");
    const size_t next = dump.find("\nTPAG ");
    ASSERT_NE(code, std::string::npos);
    // The text is cut off at the next chunk's heading so that only code entries are matched and
    // counted.
    const std::string codeChunk = dump.substr(code, next - code);
    int entries = 0;
    for (std::sregex_iterator it(codeChunk.begin(), codeChunk.end(), entry), end; it != end; ++it, ++entries) {
        const long index = std::stol((*it)[1]);
        // This has to stop the test, because the index is used on the link record's function table
        // in the next statement.
        ASSERT_LT(index, link.functionCount);
        EXPECT_EQ((*it)[2].str(), link.functions[index].name) << index;
    }
    EXPECT_EQ(entries, 1361);
    // With 1361 entries numbered from 0, the last index is 1360.
    EXPECT_NE(dump.find("code_indices 1: 1360"), std::string::npos);
}

// The test data file is the shipped one plus the developer's keys in introRoom and surfaceRoom.
TEST_F(SecondData, OnlyTheTestDataFilePlacesTheDeveloperKeys) {
    DrawNoPixels();
    // The word after the number keeps objects 50 to 59 from matching as object 5.
    const std::regex debugKeys("instance \\d+ object 5 at");
    const std::string shipped = Dump(DataFile()), debug = Dump(DebugDataFile());
    EXPECT_FALSE(std::regex_search(shipped, debugKeys));
    auto count = [&](const std::string& text) {
        // A default-built iterator marks the end of the matches, so the distance from the first
        // match to it is their number.
        return std::distance(std::sregex_iterator(text.begin(), text.end(), debugKeys), std::sregex_iterator());
    };
    EXPECT_EQ(count(debug), 2);
}

// Sprites and shaders as the loaded game sees them at the indices its code uses.
TEST_F(SecondData, TheLoadedGameHasTheSpritesAndShadersTheCodeNames) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    // A lower bound lets a sprite gain frames without failing here, while the glyph sprite 38 must
    // have exactly 94.
    EXPECT_GE(Call("sprite_get_number", {ScriptValue::Real(74)}), 69);
    EXPECT_EQ(Call("sprite_get_number", {ScriptValue::Real(38)}), 94);
    // The menus' glyphs are drawn from the bitmap font at a whole scale; at the smallest offered
    // size (854 of 1920 pixels) each font pixel must still cover a screen pixel, or strokes vanish.
    const double smallest = 854.0 / 1920.0;
    // One pixel is taken off the sprite's width before dividing, and the result is rounded down to
    // the whole scale. At 854/1920, about 0.445, a scale of 2 gives 0.89 and fails; a scale of 3
    // gives 1.33 and passes.
    EXPECT_GE(std::floor((Call("sprite_get_width", {ScriptValue::Real(38)}) - 1) / bitmap_font::kWidth) * smallest, 1);
    EXPECT_GE(std::floor((Call("sprite_get_height", {ScriptValue::Real(38)}) - 1) / bitmap_font::kHeight) * smallest,
              1);
    EXPECT_GE(Call("sprite_get_number", {ScriptValue::Real(24)}), 2);
    EXPECT_GE(Call("sprite_get_number", {ScriptValue::Real(43)}), 14);
    // Each row pairs a shader's index with the uniform names looked up in it. Renaming a uniform
    // in a shader's source means changing it here too.
    const struct {
        int shader;
        std::vector<const char*> uniforms;
    } shaders[] = {
        {4,
         {"u_TexelSize", "u_LightPosition", "u_LightColor", "u_LightRange", "u_LightIntensity", "u_LightAngle",
          "u_LightDirection", "u_LightWidth", "u_LightType", "u_LineEmitterPoint1", "u_LineEmitterPoint2",
          "u_AttenuationEnabled", "u_AttenuationAlpha", "u_AttenuationBeta"}},
        {5, {"u_AmbientShadow", "u_TexelSize"}},
        {3, {"intensity", "blurSize"}},
        {0, {"u_Distance"}},
        {1, {"pos"}},
    };
    for (const auto& shader : shaders) {
        for (const char* uniform : shader.uniforms) {
            // A lookup that finds no such uniform answers -1. The index and name are printed
            // because many pairs share this one check.
            EXPECT_NE(Call("shader_get_uniform", {ScriptValue::Real(shader.shader), Text(uniform)}), -1)
                << shader.shader << " " << uniform;
        }
    }
    // This name is a texture sampler, so it is asked for through the sampler lookup and not with
    // the uniforms above.
    EXPECT_GE(Call("shader_get_sampler_index", {ScriptValue::Real(4), Text("u_LutIntensity")}), 0);
    // The fall-off pictures are whole pages: their texture coordinates run from 0 to 1.
    for (int lut = 217; lut <= 220; ++lut) {
        ScriptValue uvs = CallBuiltin("sprite_get_uvs", {ScriptValue::Real(lut), ScriptValue::Real(0)});
        // The elements are read only once the result is known to be an array. They come in the
        // order left, top, right, bottom.
        ASSERT_TRUE(uvs.IsArray()) << lut;
        EXPECT_EQ(ScriptValue_ToReal(*uvs[0]), 0) << lut;
        EXPECT_EQ(ScriptValue_ToReal(*uvs[1]), 0) << lut;
        EXPECT_EQ(ScriptValue_ToReal(*uvs[2]), 1) << lut;
        EXPECT_EQ(ScriptValue_ToReal(*uvs[3]), 1) << lut;
        ScriptValue_Free(&uvs);
    }
    // Catches a lookup that returned an acceptable value but still printed an error.
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// A description entry that names something the manifest lacks stops the build and names it.
TEST_F(SecondData, TheGeneratorRefusesWhatTheManifestLacks) {
    DrawNoPixels();
    const std::filesystem::path source = std::filesystem::path(RUNNER_SOURCE_DIR) / "games" / "second" / "data";
    // Each case swaps one piece of text in one file and gives part of the message expected for it.
    // An empty replacement deletes the text, as with the lightning layer.
    const struct {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"objects.txt", "oCheck sprite=1", "oChek sprite=1", "no object \"oChek\" in the manifest"},
        {"rooms.txt", "place oMenu 860 540", "place oMenuu 860 540", "no object \"oMenuu\" in the manifest"},
        {"rooms.txt", "code 7 object_door 3600 1400", "code 7 oSave 3600 1400",
         "introRoom instance 7 must be a object_door, not \"oSave\""},
        {"rooms.txt", "code 45 object_door 240 540", "code 45 musicEmitter 240 540",
         "room_bridge instance 45 must be a object_door, not \"musicEmitter\""},
        {"rooms.txt", "code 16-18 obj_light", "code 16-18 oSave", "carries light settings but \"oSave\" is no light"},
        {"rooms.txt", "place obj_lighting_init\nplace mirvo 600 1400", "place mirvo 600 1400",
         "a light of introRoom comes before obj_lighting_init"},
        {"rooms.txt", "place obj_lighting_init\nplace mirvo 870 3470", "place mirvo 870 3470",
         "a light of surfaceRoom comes before obj_lighting_init"},
        {"rooms.txt", "place obj_lighting_init\nplace mirvo 496 176",
         "tables\nplace obj_lighting_init\nplace mirvo 496 176", "only the level has tables"},
        {"rooms.txt", "layer lightning background 400 invisible\n", "", "introCutScene lacks its layer \"lightning\""},
        {"rooms.txt", "code 5 camLimit\nplace objCam\ncode 6 camCheck", "place objCam\ncode 6 camCheck",
         "out of order (expected 5)"},
        {"rooms.txt", "place oRoomLight 320 352 layer=light", "place oRoomLight 320 352 layer=lights",
         "no instance layer \"lights\" above"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const std::filesystem::path data = m_dir / "data";
        // Every case starts from a fresh copy, so one case's damage cannot cause the next one's
        // message, and the source descriptions are never edited.
        std::filesystem::remove_all(data);
        std::filesystem::copy(source, data, std::filesystem::copy_options::recursive);
        std::string text = ReadText(data / c.file);
        // Only the first occurrence is replaced, so a case's text must be long enough to single
        // out its place. The player's coordinates after obj_lighting_init do that for the room
        // cases.
        const size_t at = text.find(c.from);
        // If the descriptions change and the text is no longer there, the case stops here instead
        // of running the generator on unbroken data.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::strlen(c.from), c.to);
        // The unnamed stream is closed at the end of this statement, so the edited file is
        // complete before the child process reads it. Binary mode keeps the line endings as they
        // were read.
        std::ofstream(data / c.file, std::ios::binary) << text;
        HostChildRun run;
        run.arguments = {(std::filesystem::path(RUNNER_BUILD_DIR) / "bin" / "make-second-description").string(),
                         data.string(), (m_dir / "out.json").string()};
        run.environment = HostTest_Environment();
        run.outputFile = (m_dir / "output.txt").string();
        HostChildResult result = HostTest_RunChild(run);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exitCode, 1);
        // The message may stand anywhere in the child's output, which is printed whole when it is
        // missing.
        EXPECT_NE(ReadText(m_dir / "output.txt").find(c.message), std::string::npos) << ReadText(m_dir / "output.txt");
        // A refused description must leave no output file. This one lies outside the folder
        // cleared for each case, so a file left by one case would make the later ones fail here as
        // well.
        EXPECT_FALSE(std::filesystem::exists(m_dir / "out.json"));
    }
}

}  // namespace
