#include "Files/Runner/Functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/MatrixStack.h"
#include "Files/File/GameFileHeader.h"
#include "Files/File/LoadedGame.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/ResourceGroup.h"

namespace {

// Each group adds its names once; the only names entered twice are the background built-ins that are
// registered with two argument counts. A group that also registers a neighbour's names (as the File group
// once did with the JSON and CSV built-ins) would show up here.
TEST(BuiltinGroups, EveryNameIsRegisteredOnceExceptTheTwoCountBackgroundBuiltins) {
    Function_FreeAll();
    Function_RegisterAll();
    std::map<std::string, int> counts;
    for (int32_t i = 0; i < Function_Count(); ++i) counts[Function_Record(i)->name]++;

    const std::set<std::string> twice = {"background_add",
                                         "background_create_color",
                                         "background_create_colour",
                                         "background_create_from_screen",
                                         "background_create_from_surface",
                                         "background_create_gradient",
                                         "background_replace"};
    for (const auto& [name, count] : counts) {
        EXPECT_EQ(count, twice.count(name) ? 2 : 1) << name;
    }
    EXPECT_GT(counts.size(), 1000u);
    Function_FreeAll();
}

// The rows the groups' tables hold for one engine model, in registration order.
std::vector<BuiltinRow> RowsOfGroups(bool newerModel) {
    std::vector<BuiltinRow> rows;
    for (const BuiltinGroup& group : Function_Groups()) {
        for (const BuiltinGroupEntry& entry : group.tables) {
            if (Function_EntryApplies(entry, newerModel))
                rows.insert(rows.end(), entry.table->begin(), entry.table->end());
        }
    }
    return rows;
}

class BuiltinOrder : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        savedHasHeader_ = g_LoadedGame.hasHeader;
        savedModel_ = g_LoadedGame.header.modelVersion;
        g_LoadedGame.hasHeader = GetParam();
        g_LoadedGame.header.modelVersion = GetParam() ? 2 : 0;
        Function_FreeAll();
        Function_MarkPreStartCount();
    }
    void TearDown() override {
        Function_FreeAll();
        Function_MarkPreStartCount();
        g_LoadedGame.hasHeader = savedHasHeader_;
        g_LoadedGame.header.modelVersion = savedModel_;
    }

private:
    bool savedHasHeader_ = false;
    int32_t savedModel_ = 0;
};

// Compiled games call built-ins by index: registering every group gives exactly the groups' rows,
// one record each, at the index of the row; a second header registers nothing more.
TEST_P(BuiltinOrder, RegisteringTheGroupsEntersEveryRowAtItsIndex) {
    const std::vector<BuiltinRow> rows = RowsOfGroups(GetParam());
    Function_RegisterAll();
    ASSERT_EQ(Function_Count(), static_cast<int32_t>(rows.size()));
    for (int32_t i = 0; i < Function_Count(); ++i) {
        const BuiltinFunction* record = Function_Record(i);
        // The record keeps 63 characters of a longer name (one console stub name has 64).
        EXPECT_EQ(std::string(record->name), std::string(rows[i].name).substr(0, sizeof record->name - 1)) << i;
        EXPECT_EQ(record->argumentCount, rows[i].argumentCount) << rows[i].name;
        EXPECT_EQ(record->function, rows[i].function) << rows[i].name;
    }
    Function_RegisterAll();
    EXPECT_EQ(Function_Count(), static_cast<int32_t>(rows.size()));
}

// The full ordered list of names and argument counts of each model is fixed: an added, dropped or
// moved row shifts the index of every built-in after it.
TEST_P(BuiltinOrder, TheGroupsListTheFixedNamesInTheFixedOrder) {
    const char* data = std::getenv("RUNNER_TEST_DATA");
    ASSERT_NE(data, nullptr);
    const std::string path =
        std::string(data) + (GetParam() ? "/builtins/newer-model.txt" : "/builtins/legacy-model.txt");
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::vector<std::string> expected;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty()) expected.push_back(line);
    }
    std::vector<std::string> listed;
    for (const BuiltinRow& row : RowsOfGroups(GetParam())) {
        listed.push_back(std::string(row.name) + " " + std::to_string(row.argumentCount));
    }
    ASSERT_EQ(listed.size(), expected.size());
    for (size_t i = 0; i < listed.size(); ++i) ASSERT_EQ(listed[i], expected[i]) << "index " << i;
}

// The 3D group is model-bound: the d3d_ names exist only in the legacy model, the matrix stack, gpu_
// and light getters only in the newer one, which also starts drawing in opaque white.
TEST_P(BuiltinOrder, TheThreeDGroupFollowsTheModel) {
    const bool newer = GetParam();
    Draw_SetAlpha(0.5);
    Draw_SetColour(0x0000FF);
    g_MatrixStack.entries[0][0] = 7.0f;
    Function_RegisterAll();
    int legacyOnly = 0, newerOnly = 0;
    for (int32_t i = 0; i < Function_Count(); ++i) {
        const std::string name = Function_Record(i)->name;
        for (const char* prefix : {"d3d_", "Velunor_EnableAlphaBlend", "draw_enable_alphablend"}) {
            legacyOnly += name.rfind(prefix, 0) == 0;
        }
        for (const char* prefix : {"matrix_stack_", "gpu_", "draw_light_", "draw_set_lighting", "draw_get_lighting"}) {
            newerOnly += name.rfind(prefix, 0) == 0;
        }
    }
    EXPECT_EQ(legacyOnly, newer ? 0 : 89);
    EXPECT_EQ(newerOnly, newer ? 90 : 0);
    EXPECT_EQ(g_DrawState.colour, newer ? 0xFFFFFFFFu : 0x7F0000FFu);
    EXPECT_EQ(g_MatrixStack.entries[0][0], newer ? 1.0f : 7.0f);
    Draw_SetAlpha(1.0);
    Draw_SetColour(0);
}

// Twins are one built-in under two names: both rows call the same function.
TEST_P(BuiltinOrder, TheThreeDTwinsShareOneFunction) {
    std::map<std::string, TRoutine> functions;
    for (const BuiltinRow& row : RowsOfGroups(GetParam())) functions[row.name] = row.function;
    auto expectTwins = [&](const std::string& a, const std::string& b) {
        if (!functions.count(a) && !functions.count(b)) return;
        ASSERT_TRUE(functions.count(a) && functions.count(b)) << a << " / " << b;
        EXPECT_EQ(functions[a], functions[b]) << a << " / " << b;
    };
    for (const auto& [name, function] : functions) {
        const size_t at = name.rfind("_color");
        if (at != std::string::npos && name.rfind("d3d_", 0) == 0) {
            expectTwins(name, name.substr(0, at) + "_colour" + name.substr(at + 6));
        }
    }
    expectTwins("Velunor_EnableAlphaBlend", "draw_enable_alphablend");
    expectTwins("gpu_set_texfilter", "gpu_set_tex_filter");
    expectTwins("gpu_get_texrepeat_ext", "gpu_get_tex_repeat_ext");
    expectTwins("gpu_set_colorwriteenable", "gpu_set_colourwriteenable");
    // Each model has one name of a light pair; the other model's twin runs the same body.
    std::map<std::string, TRoutine> other;
    for (const BuiltinRow& row : RowsOfGroups(!GetParam())) other[row.name] = row.function;
    for (const char* light :
         {"light_define_ambient", "light_define_direction", "light_define_point", "light_enable", "set_lighting"}) {
        const std::string legacy = std::string("d3d_") + light, newer = std::string("draw_") + light;
        const auto& legacyRows = GetParam() ? other : functions;
        const auto& newerRows = GetParam() ? functions : other;
        ASSERT_TRUE(legacyRows.count(legacy) && newerRows.count(newer)) << light;
        EXPECT_EQ(legacyRows.at(legacy), newerRows.at(newer)) << light;
    }
}

// The resource group lists its names and takes each body from its family's table: every row of
// those tables has its place in the group (a row the list forgot would be a built-in no game
// reaches), and every listed name found its body.
TEST(ResourceGroup, EveryFamilyRowHasItsPlaceAndEveryNameItsBody) {
    EXPECT_TRUE(ResourceGroup_Missing().empty()) << ResourceGroup_Missing().front();
    std::vector<BuiltinRow> group;
    for (const BuiltinGroup& g : Function_Groups()) {
        if (std::string(g.line) != "Resource..") continue;
        for (const BuiltinGroupEntry& entry : g.tables)
            group.insert(group.end(), entry.table->begin(), entry.table->end());
    }
    size_t sourceRows = 0;
    for (const BuiltinTable* table : ResourceGroup_Sources()) {
        for (const BuiltinRow& row : *table) {
            ++sourceRows;
            const bool placed = std::any_of(group.begin(), group.end(), [&](const BuiltinRow& r) {
                return std::string(r.name) == row.name && r.function == row.function;
            });
            EXPECT_TRUE(placed) << row.name << " " << row.argumentCount;
        }
    }
    EXPECT_EQ(group.size(), sourceRows);
}

// Model-specific names are registered only in their model.
TEST_P(BuiltinOrder, ViewAndViewportNamesBelongToTheirModels) {
    Function_RegisterAll();
    int32_t index = -1;
    EXPECT_EQ(Function_Find("room_set_view", &index), !GetParam());
    EXPECT_EQ(Function_Find("object_get_depth", &index), !GetParam());
    EXPECT_EQ(Function_Find("room_set_viewport", &index), GetParam());
    EXPECT_EQ(Function_Find("texturegroup_get_textures", &index), GetParam());
    EXPECT_TRUE(Function_Find("asset_get_index", &index));
}

INSTANTIATE_TEST_SUITE_P(Models, BuiltinOrder, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Newer" : "Legacy"; });

}  // namespace

namespace {

// What one group registers on its own, for a model and with extension calls on or off.
std::vector<std::string> NamesOfGroup(const char* line, bool newerModel, bool steamSwitch) {
    const bool savedSteam = g_CommandLine.steam;
    g_CommandLine.steam = steamSwitch;
    Function_FreeAll();
    Function_MarkPreStartCount();
    EXPECT_TRUE(Function_RegisterGroup(line, newerModel));
    std::vector<std::string> names;
    for (int32_t i = 0; i < Function_Count(); ++i) names.push_back(Function_Record(i)->name);
    Function_FreeAll();
    g_CommandLine.steam = savedSteam;
    return names;
}

bool Holds(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The game group: 101 names, 100 in the newer model where instance_create is gone; the misc group:
// 102 names, its extension calls withheld when they are disabled and its GIF recorder newer-only.
TEST(BuiltinGroups, GameAndMiscGroupsFollowModelAndExtensionSwitch) {
    struct Case {
        const char* line;
        bool newer, steam;
        size_t count;
    };
    const Case cases[] = {
        {"Game..", false, false, 101}, {"Game..", true, false, 100}, {"Misc..", true, false, 102},
        {"Misc..", true, true, 81},    {"Misc..", false, true, 77},  {"Misc..", false, false, 98},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> names = NamesOfGroup(c.line, c.newer, c.steam);
        EXPECT_EQ(names.size(), c.count) << c.line << " newer " << c.newer << " steam " << c.steam;
        if (std::string(c.line) == "Game..") {
            EXPECT_EQ(Holds(names, "instance_create"), !c.newer);
            EXPECT_TRUE(Holds(names, "instance_create_depth") && Holds(names, "instance_create_layer"));
            EXPECT_EQ(names.front(), "move_random");
            EXPECT_EQ(names.back(), "rectangle_in_circle");
        } else {
            EXPECT_EQ(Holds(names, "external_call8"), !c.steam);
            EXPECT_EQ(Holds(names, "gif_open"), c.newer);
            EXPECT_EQ(names.front(), "event_inherited");
            EXPECT_EQ(names.back(), "extension_get_string");
        }
    }
}

// The header's option bit and a launch by another game disable extension calls as -steam does.
TEST(BuiltinGroups, ExtensionCallsAreDisabledBySwitchHeaderBitOrLaunch) {
    const bool savedHasHeader = g_LoadedGame.hasHeader;
    const uint32_t savedFlags = g_LoadedGame.header.flags;
    const CommandLineSettings savedLine = g_CommandLine;
    g_CommandLine.steam = false;
    g_CommandLine.launched = false;
    g_LoadedGame.hasHeader = true;
    g_LoadedGame.header.flags = 0;
    EXPECT_FALSE(Function_ExtensionCallsDisabled());
    g_LoadedGame.header.flags = kHeaderSteam;
    EXPECT_TRUE(Function_ExtensionCallsDisabled());
    g_LoadedGame.header.flags = 0;
    g_CommandLine.launched = true;
    EXPECT_TRUE(Function_ExtensionCallsDisabled());
    g_LoadedGame.hasHeader = savedHasHeader;
    g_LoadedGame.header.flags = savedFlags;
    g_CommandLine = savedLine;
}

// move_bounce_solid is move_bounce under a second name; instance_position_list keeps 4 arguments.
TEST(BuiltinGroups, GameGroupTwinAndCounts) {
    Function_FreeAll();
    Function_MarkPreStartCount();
    Function_RegisterGroup("Game..", true);
    int32_t bounce = -1, solid = -1, list = -1;
    ASSERT_TRUE(Function_Find("move_bounce", &bounce) && Function_Find("move_bounce_solid", &solid));
    EXPECT_EQ(Function_Record(bounce)->function, Function_Record(solid)->function);
    ASSERT_TRUE(Function_Find("instance_position_list", &list));
    EXPECT_EQ(Function_Record(list)->argumentCount, 4);
    Function_FreeAll();
}

}  // namespace
