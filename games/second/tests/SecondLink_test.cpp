// The second game's link record as its filler writes it, the binding of every name it carries when
// the game loads, and the list of functions whose bodies are still placeholders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "games/second/testing/SecondGameFixture.h"

using namespace secondgame;

namespace {

class SecondLink : public SecondGameTest {};

// Also after a load has bound the names: each load starts from the unbound tables.
TEST_F(SecondLink, TheFillerWritesCountsTablesAndTerminators) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    CompiledGameLink link{};
    ASSERT_EQ(SecondGame_FillLinkRecord(&link), &link);
    EXPECT_EQ(link.dataImage, nullptr);
    EXPECT_EQ(link.globalCount, 220);
    EXPECT_EQ(link.instanceCount, 220);
    ASSERT_EQ(link.functionCount, 1361);
    EXPECT_EQ(link.callStackHead, &g_DebugStackHead);

    int variables = 0;
    while (link.variables[variables]) ++variables;
    ASSERT_EQ(variables, 276);
    for (int i = 0; i < variables; ++i) EXPECT_EQ(link.variables[i]->slot, i < 220 ? i : -1) << link.variables[i]->name;
    EXPECT_STREQ(link.variables[0]->name, "__res");
    EXPECT_STREQ(link.variables[219]->name, "yTo");
    EXPECT_STREQ(link.variables[220]->name, "undefined");
    EXPECT_STREQ(link.variables[275]->name, "yprevious");

    int builtins = 0;
    while (link.builtins[builtins]) ++builtins;
    // The built-in-name table's 171 names in their fixed order, then the terminator.
    ASSERT_EQ(builtins, 171);
    const struct {
        int position;
        const char* name;
    } names[] = {{0, "view_get_camera"},
                 {43, "@@NewZSLArray@@"},
                 {89, "draw_surface"},
                 {90, "power"},
                 {107, "window_set_size"},
                 {108, "audio_listener_orientation"},
                 {170, "layer_background_yscale"}};
    for (const auto& name : names) EXPECT_STREQ(link.builtins[name.position]->name, name.name) << name.position;
    for (int i = 0; i < builtins; ++i) EXPECT_EQ(link.builtins[i]->index, 0) << link.builtins[i]->name;

    EXPECT_EQ(link.functions[1361].name, nullptr);
    EXPECT_EQ(link.functions[1361].entry, nullptr);
    const struct {
        int record;
        const char* name;
        CompiledKind kind;
    } spots[] = {
        {0, "zsl_Script___view_get", CompiledKind::Script},
        {58, "zsl_Script_drawReset", CompiledKind::Script},
        {59, "zsl_Object_mirvo_Create_0", CompiledKind::Code},
        {82, "zsl_Object_object_gameFunction_KeyPress_27", CompiledKind::Code},
        {530, "zsl_Object_obj_bridgeGirlSky_PreCreate_0", CompiledKind::Code},
        {531, "Timeline_mountainParallax_trainTimeline_0", CompiledKind::Code},
        {538, "Timeline_timeline_introLightning_0", CompiledKind::Code},
        {544, "zsl_Room_room_init_Create", CompiledKind::Code},
        {598, "zsl_Room_surfaceRoom_Create", CompiledKind::Code},
        {1168, "zsl_RoomCC_room_dockBuilding_0_Create", CompiledKind::Code},
        {1359, "zsl_RoomCC_room_hardBass_2_Create", CompiledKind::Code},
        {1360, "zsl_GlobalScript_0", CompiledKind::Code},
    };
    for (const auto& spot : spots) {
        EXPECT_STREQ(link.functions[spot.record].name, spot.name) << spot.record;
        EXPECT_EQ(link.functions[spot.record].kind, spot.kind) << spot.record;
        EXPECT_NE(link.functions[spot.record].entry, nullptr) << spot.record;
    }
}

// The built-ins the code calls outside the table are registered too: found by name on their first
// call, and again after the next load unbinds them.
TEST_F(SecondLink, NamesOutsideTheTableAreFoundOnTheirFirstCall) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    for (int round = 0; round < 2; ++round) {
        for (int i = kBuiltinCount; i < kAllBuiltinCount; ++i) {
            int32_t index = -1;
            ASSERT_TRUE(Function_Find(g_builtinEntries[i].name, &index)) << g_builtinEntries[i].name;
            EXPECT_EQ(BuiltinIndex(static_cast<secondgame::Builtin>(i)), index) << g_builtinEntries[i].name;
        }
        CompiledGameLink link{};
        SecondGame_FillLinkRecord(&link);
        EXPECT_EQ(g_builtinEntries[FN_cos].index, -1);
    }
}

// Every built-in the code calls is registered, and the ids are written at load.
TEST_F(SecondLink, LoadingBindsEveryBuiltinAndVariableName) {
    DrawNoPixels();
    ASSERT_TRUE(Start()) << Console();
    std::string unresolved;
    for (int i = 0; i < kBuiltinCount; ++i) {
        if (g_builtinEntries[i].index < 0) unresolved += std::string(g_builtinEntries[i].name) + " ";
    }
    EXPECT_EQ(unresolved, "");
    EXPECT_EQ(Console().find("Unable to find function"), std::string::npos) << Console();
    // Built-in variables get their ids below 10000; local names fresh ones from 100000 on.
    EXPECT_LT(g_tableNameEntries[BV_room].slot, 10000);
    EXPECT_GE(g_tableNameEntries[LN_shadow_array].slot, 100000);
}

// What later work still has to write, printed so that it is always in view: nothing is left (the
// global script and the events without statements are empty functions, not placeholders).
TEST_F(SecondLink, PlaceholdersLeft) {
    DrawNoPixels();
    const int32_t count = CountPlaceholders();
    std::printf("%d compiled functions are placeholders:\n", count);
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        std::printf("  %s\n", PlaceholderName(i));
        names.push_back(PlaceholderName(i));
    }
    EXPECT_EQ(names, std::vector<std::string>{});
}

}  // namespace
