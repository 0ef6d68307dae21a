// The first game's data file and link record: what the loader reads, how the tables bind, and the
// faults that must stop a load before any compiled code is called through a bad record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include <json-c/json.h>
#include <map>
#include <regex>
#include <sstream>

#include "Files/Base/DebugStack.h"
#include "games/first/description/CompactFont.h"
#include "games/first/testing/FirstGameFixture.h"
#include "games/first/tests/FirstGameTesting.h"
#include "tools/gamedata/GameData.h"

using namespace firstgame;

namespace {

// The record the game's filler makes, handed on after a change a case makes to it.
CompiledGameLink* (*g_change)(CompiledGameLink*) = nullptr;
CompiledGameLink* ChangedFiller(CompiledGameLink* link) { return g_change(FirstGame_FillLinkRecord(link)); }

class FirstGameData : public FirstGameTest {
protected:
    void TearDown() override {
        g_change = nullptr;
        FirstGameTest::TearDown();
    }
    // The generated description with the entry that starts with `entry` (one line) made a hole.
    std::filesystem::path FileWithout(const std::string& entry) {
        std::string description = ReadText(std::filesystem::path(RUNNER_BUILD_DIR) / "first" / "first.json");
        const size_t at = description.find(entry);
        EXPECT_NE(at, std::string::npos) << entry;
        if (at != std::string::npos) description.replace(at, description.find('\n', at) - at, "null");
        const std::filesystem::path file = m_dir / "first.win";
        WriteGameFile(description, file);
        return file;
    }
};

// Every record of the function table is named by the data file exactly once, and nothing else is.
TEST_F(FirstGameData, TheDataFileNamesEveryFunctionRecordExactlyOnce) {
    DrawNoPixels();
    const std::string bytes = ReadText(DataFile());
    ASSERT_FALSE(bytes.empty());
    GameFileBlock block = GameFileBlock::View(bytes.data(), bytes.size());
    std::string dump;
    ASSERT_TRUE(GameData_Dump(block, dump)) << dump;

    CompiledGameLink link{};
    FirstGame_FillLinkRecord(&link);
    std::map<long, int> uses;
    static const std::regex reference("(?:code_index|creation_code) (-?\\d+)");
    for (std::sregex_iterator it(dump.begin(), dump.end(), reference), end; it != end; ++it) {
        const long index = std::stol((*it)[1]);
        if (index != -1) ++uses[index];
    }
    std::smatch glob;
    ASSERT_TRUE(std::regex_search(dump, glob, std::regex("code_indices 1: (\\d+)")));
    ++uses[std::stol(glob[1])];
    EXPECT_EQ(std::stol(glob[1]), link.functionCount - 1) << "the global script is the last record";

    for (long i = 0; i < link.functionCount; ++i) {
        EXPECT_EQ(uses[i], 1) << "record " << i << " " << link.functions[i].name;
    }
    EXPECT_EQ(uses.size(), static_cast<size_t>(link.functionCount)) << "references outside the table";
    EXPECT_STREQ(link.functions[0].name, "zsl_Script_script_defaultAction0");
    EXPECT_STREQ(link.functions[link.functionCount - 1].name, "zsl_GlobalScript_0");
    EXPECT_NE(dump.find("objects 421"), std::string::npos);
    EXPECT_NE(dump.find("rooms 103"), std::string::npos);
    EXPECT_NE(dump.find("scripts 37"), std::string::npos);
    EXPECT_NE(dump.find("shaders 5"), std::string::npos);
}

// The record's counts: 1680 functions (36 scripts, 1177 object events, 10 timeline moments, 92 room
// and 364 instance creation codes, one global script) and 145 built-in names, from
// instance_create_depth to audio_sound_get_pitch; the names outside the table are not in it.
TEST_F(FirstGameData, TheLinkRecordHoldsTheGamesCounts) {
    DrawNoPixels();
    CompiledGameLink link{};
    FirstGame_FillLinkRecord(&link);
    ASSERT_EQ(link.functionCount, 1680);
    std::map<std::string, int> kinds;
    for (intptr_t i = 0; i < link.functionCount; ++i) {
        const std::string name = link.functions[i].name;
        const std::string kind = name.rfind("zsl_RoomCC_", 0) == 0 ? "instance" : name.substr(0, name.find('_', 4));
        ++kinds[kind];
    }
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"zsl_Script", 36},
                                                 {"zsl_Object", 1177},
                                                 {"Timeline", 10},
                                                 {"zsl_Room", 92},
                                                 {"instance", 364},
                                                 {"zsl_GlobalScript", 1}}));
    int builtins = 0;
    while (link.builtins[builtins]) ++builtins;
    ASSERT_EQ(builtins, 145);
    EXPECT_STREQ(link.builtins[0]->name, "instance_create_depth");
    EXPECT_STREQ(link.builtins[144]->name, "audio_sound_get_pitch");
    for (int i = 0; i < builtins; ++i) {
        for (int32_t named = kBuiltinCount; named < kAllBuiltinCount; ++named) {
            EXPECT_STRNE(link.builtins[i]->name, g_builtinEntries[named].name);
        }
    }
}

// Every record of the manifest is bound to a body of its own name and shape; those without one
// are listed by name.
TEST_F(FirstGameData, EveryRecordHasABody) {
    DrawNoPixels();
    CompiledGameLink link{};
    FirstGame_FillLinkRecord(&link);
    std::string unbound;
    for (intptr_t i = 0; i < link.functionCount; ++i) {
        if (!link.functions[i].entry) unbound += std::string(link.functions[i].name) + "\n";
    }
    EXPECT_EQ(unbound, "");
}

// Load: one line per chunk, no damaged chunk; every built-in name and built-in variable bound.
TEST_F(FirstGameData, LoadsEveryChunkAndBindsEveryName) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    for (const char* chunk : {"GEN8", "OPTN", "SOND", "AUDO", "SCPT", "GLOB", "TPAG", "TXTR", "SPRT", "FONT", "PATH",
                              "SHDR", "TMLN", "OBJT", "ROOM", "STRG"}) {
        EXPECT_EQ(ConsoleCount(std::string("Process Chunk: ") + chunk + "   "), 1) << chunk << "\n" << Console();
    }
    EXPECT_EQ(ConsoleCount("Damaged Chunk"), 0) << Console();
    EXPECT_EQ(ConsoleCount("is damaged"), 0) << Console();
    for (int32_t i = 0; i < kBuiltinCount; ++i) EXPECT_GE(g_builtinEntries[i].index, 0) << g_builtinEntries[i].name;
    for (int32_t i = kBuiltinCount; i < kAllBuiltinCount; ++i) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(g_builtinEntries[i].name, &index)) << g_builtinEntries[i].name;
    }
    for (const CompiledVariableEntry& entry : g_builtinVariableEntries) {
        EXPECT_GE(entry.slot, 0) << entry.name;
        EXPECT_LT(entry.slot, 100000) << entry.name;
    }
    EXPECT_STREQ(g_GameLink->variables[0]->name, "__res");
    EXPECT_EQ(g_GameLink->variables[0]->slot, 100000);
    EXPECT_STREQ(g_GameLink->variables[262]->name, "zoom_level");
    EXPECT_EQ(g_GameLink->variables[262]->slot, 100262);
}

// Faults in the link record stop the load with a line that names them.
struct LinkFault {
    const char* name;
    CompiledGameLink* (*change)(CompiledGameLink*);
    const char* message;
};

CompiledBuiltinEntry g_unknownEntry{"no_such_builtin", 0};
CompiledFunction g_nullTable[2000];

const LinkFault kLinkFaults[] = {
    {"UnknownBuiltinName",
     [](CompiledGameLink* link) {
         link->builtins[3] = &g_unknownEntry;
         return link;
     },
     "Unable to find function no_such_builtin"},
    {"CodeIndexPastTheTable",
     [](CompiledGameLink* link) {
         link->functionCount -= 1;  // the global script's record falls off the end
         return link;
     },
     "outside the compiled function table"},
    {"RecordWithoutEntry",
     [](CompiledGameLink* link) {
         std::copy(link->functions, link->functions + link->functionCount, g_nullTable);
         g_nullTable[36].entry = nullptr;  // the player's first event
         link->functions = g_nullTable;
         return link;
     },
     "zsl_Object_velmari_Create_0, which has no entry"},
};

class FirstGameLinkFault : public FirstGameData, public ::testing::WithParamInterface<LinkFault> {};

TEST_P(FirstGameLinkFault, FailsTheLoadWithALineNamingIt) {
    DrawNoPixels();
    g_change = GetParam().change;
    bool started = true;
    ExitCatcher catcher;
    std::optional<int> exit = ExitCatcher::Run([&] { started = Start(DataFile(), ChangedFiller); });
    EXPECT_FALSE(started && !exit) << Console();
    EXPECT_NE(Console().find(GetParam().message), std::string::npos) << Console();
    if (std::strcmp(GetParam().name, "UnknownBuiltinName") != 0) {
        EXPECT_NE(Console().find("Damaged Chunk"), std::string::npos) << Console();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FirstGameLinkFault, ::testing::ValuesIn(kLinkFaults),
                         [](const ::testing::TestParamInfo<LinkFault>& info) { return std::string(info.param.name); });

// The generated description, parsed (json_object_put frees it).
json_object* Description() {
    return json_tokener_parse(ReadText(std::filesystem::path(RUNNER_BUILD_DIR) / "first" / "first.json").c_str());
}

// The list `list` of the description's chunk `tag`; null when there is none.
json_object* ChunkList(json_object* root, const std::string& tag, const char* list) {
    json_object* chunks = nullptr;
    if (!root || !json_object_object_get_ex(root, "chunks", &chunks)) return nullptr;
    for (size_t i = 0; i < json_object_array_length(chunks); ++i) {
        json_object *chunk = json_object_array_get_idx(chunks, i), *name = nullptr, *found = nullptr;
        json_object_object_get_ex(chunk, "tag", &name);
        if (name && tag == json_object_get_string(name) && json_object_object_get_ex(chunk, list, &found)) return found;
    }
    return nullptr;
}

// The frames of sprite 58, the text the game makes its font from, as text rows ('#' lit).
std::vector<std::vector<std::string>> GlyphFrames() {
    std::vector<std::vector<std::string>> glyphs;
    json_object* root = Description();
    json_object *sprites = ChunkList(root, "SPRT", "sprites"), *entries = ChunkList(root, "TPAG", "entries");
    json_object *sprite = sprites ? json_object_array_get_idx(sprites, 58) : nullptr, *frames = nullptr;
    EXPECT_TRUE(entries && sprite && json_object_object_get_ex(sprite, "frames", &frames));
    for (size_t f = 0; entries && frames && f < json_object_array_length(frames); ++f) {
        json_object *label = nullptr, *image = nullptr, *rowsJson = nullptr;
        json_object_object_get_ex(json_object_array_get_idx(frames, f), "page_entry", &label);
        const std::string entry = json_object_get_string(label);
        json_object* page =
            entry.rfind("TPAG#", 0) == 0 ? json_object_array_get_idx(entries, std::stoul(entry.substr(5))) : nullptr;
        std::vector<std::string> rows;
        if (page && json_object_object_get_ex(page, "image", &image) &&
            json_object_object_get_ex(image, "rows", &rowsJson)) {
            for (size_t r = 0; r < json_object_array_length(rowsJson); ++r) {
                rows.push_back(json_object_get_string(json_object_array_get_idx(rowsJson, r)));
            }
        }
        EXPECT_FALSE(rows.empty()) << "frame " << f << " is no bitmap";
        glyphs.push_back(std::move(rows));
    }
    json_object_put(root);
    return glyphs;
}

// Every room the player walks in draws a picture behind its instances, so that the player never
// walks on bare black or one flat colour; rooms 0 to 3 (start, title, save and load screens) keep
// black behind their text.
TEST_F(FirstGameData, EveryRoomHasAPicturedBackground) {
    DrawNoPixels();
    json_object* root = Description();
    json_object* rooms = ChunkList(root, "ROOM", "rooms");
    ASSERT_NE(rooms, nullptr);
    for (size_t r = 4; r < json_object_array_length(rooms); ++r) {
        json_object *room = json_object_array_get_idx(rooms, r), *name = nullptr, *layers = nullptr;
        json_object_object_get_ex(room, "name", &name);
        bool pictured = false;
        for (size_t l = 0; json_object_object_get_ex(room, "layers", &layers) && l < json_object_array_length(layers);
             ++l) {
            json_object *background = nullptr, *sprite = nullptr, *visible = nullptr;
            if (!json_object_object_get_ex(json_object_array_get_idx(layers, l), "background", &background)) continue;
            const bool shown =
                !json_object_object_get_ex(background, "visible", &visible) || json_object_get_boolean(visible);
            pictured = pictured || (shown && json_object_object_get_ex(background, "sprite", &sprite) &&
                                    json_object_get_int(sprite) >= 0);
        }
        EXPECT_TRUE(pictured) << "room " << r << " " << json_object_get_string(name);
    }
    json_object_put(root);
}

// Sprite 58 holds a frame for each character from '!' on: each frame must be that character's
// glyph, whole and at one pixel a font pixel, or menus, item names and descriptions read as strings
// of wrong or clipped letters.
TEST_F(FirstGameData, TheGlyphSpriteDrawsEachCharacterInOrder) {
    DrawNoPixels();
    const std::vector<std::vector<std::string>> glyphs = GlyphFrames();
    ASSERT_EQ(glyphs.size(), static_cast<size_t>(compact_font::kCount));
    for (int f = 0; f < compact_font::kCount; ++f) {
        const char c = static_cast<char>(compact_font::kFirst + f);
        // The glyph may stand anywhere in its 8 x 12 cell.
        bool found = false;
        for (int top = 0; top + compact_font::kHeight <= 12 && !found; ++top) {
            for (int left = 0; left + compact_font::kWidth <= 8 && !found; ++left) {
                found = glyphs[f] == compact_font::CellRows(c, 8, 12, left, top);
            }
        }
        EXPECT_TRUE(found) << "frame " << f << " is not '" << c << "'";
    }
}

// Text reads at a glance when no two characters are one pixel apart ('c' and 'o', '8' and 'B'),
// and the pause menu, drawn at five times the size with its entries 32 pixels apart, shows them
// apart when its letters stand at most five rows tall.
TEST_F(FirstGameData, TheGlyphsAreTellableApartAndThePauseMenuEntriesStandApart) {
    DrawNoPixels();
    const std::vector<std::vector<std::string>> glyphs = GlyphFrames();
    ASSERT_EQ(glyphs.size(), static_cast<size_t>(compact_font::kCount));
    auto glyph = [&](char c) { return glyphs[static_cast<size_t>(c - compact_font::kFirst)]; };
    for (char a = compact_font::kFirst; a <= compact_font::kLast; ++a) {
        for (char b = static_cast<char>(a + 1); b <= compact_font::kLast; ++b) {
            int differ = 0;
            for (size_t y = 0; y < glyph(a).size() && y < glyph(b).size(); ++y) {
                for (size_t x = 0; x < glyph(a)[y].size() && x < glyph(b)[y].size(); ++x) {
                    differ += glyph(a)[y][x] != glyph(b)[y][x];
                }
            }
            EXPECT_GE(differ, 2) << "'" << a << "' and '" << b << "'";
        }
    }
    int top = 12, bottom = -1;
    for (const char* entry : {"Continue", "Quit Game"}) {
        for (const char* c = entry; *c; ++c) {
            if (*c == ' ') continue;
            const std::vector<std::string> rows = glyph(*c);
            for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
                if (rows[y].find('#') == std::string::npos) continue;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    constexpr int kEntrySpacing = 32, kScale = 5, kLeastGap = 6;
    EXPECT_GE(kEntrySpacing - kScale * (bottom - top + 1), kLeastGap) << "rows " << top << " to " << bottom;
}

// Without sprite 58 the font cannot be made; the game says so and goes on to the title room.
TEST_F(FirstGameData, ADataFileWithoutTheGlyphSpriteStartsWithoutTheFont) {
    DrawNoPixels();
    const std::filesystem::path file = FileWithout("{\"name\": \"spr_58\"");
    ASSERT_TRUE(Start(file)) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    EXPECT_EQ(Room(), 1);
    EXPECT_EQ(Global(VAR_uniFont), -1);
    EXPECT_NE(Console().find("Trying to create font from non-existing sprite."), std::string::npos) << Console();
}

}  // namespace

namespace {

// Three compiled functions that call each other; the innermost passes text where a number goes.
void Inner(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Test_Inner");
    frame.SetLine(7);
    Local text = Text("not a number"), result;
    Call(self, other, FN_floor, &result, {&text});
}
void Middle(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Test_Middle");
    frame.SetLine(5);
    Inner(self, other);
}
void Outer(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Test_Outer");
    frame.SetLine(3);
    Middle(self, other);
}

TEST_F(FirstGameData, AScriptErrorThreeCallsDeepListsTheThreeFramesInnermostFirst) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    ASSERT_FALSE(Step(3)) << Console();
    ExitCatcher catcher;
    std::optional<int> exit = ExitCatcher::Run([] { Outer(nullptr, nullptr); });
    EXPECT_TRUE(exit) << "a script error ends the game";
    g_DebugStackHead = nullptr;  // the frames of the abandoned calls
    const size_t inner = Console().find("called from - zsl_Test_Inner (line 7)");
    const size_t middle = Console().find("called from - zsl_Test_Middle (line 5)");
    const size_t outer = Console().find("called from - zsl_Test_Outer (line 3)");
    ASSERT_NE(inner, std::string::npos) << Console();
    ASSERT_NE(middle, std::string::npos) << Console();
    ASSERT_NE(outer, std::string::npos) << Console();
    EXPECT_LT(inner, middle);
    EXPECT_LT(middle, outer);
    EXPECT_EQ(ConsoleCount("called from - "), 3) << Console();
}

}  // namespace
