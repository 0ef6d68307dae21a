// The "Graphic.." group: its size, order, the colour/color pairs sharing one body, and the counts
// the names are registered with.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Sprite/Function_Skeleton.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Surface.h"
#include "Files/Runner/Functions.h"
#include "Files/Sprite/Function_DrawSprite.h"

namespace {

// Empties the function registry and registers just this group before each test, so positions count
// from 0 and names from other groups cannot affect the totals. The registry is emptied again
// afterwards.
class GraphicGroup : public ::testing::Test {
protected:
    void SetUp() override {
        Function_FreeAll();
        Function_RegisterGroup("Graphic..", false);
    }
    void TearDown() override { Function_FreeAll(); }

    // Gives null for a name that is not registered, so callers check before reading the record.
    const BuiltinFunction* Find(const char* name) {
        int32_t index = -1;
        return Function_Find(name, &index) ? Function_Record(index) : nullptr;
    }
    int32_t IndexOf(const char* name) {
        int32_t index = -1;
        Function_Find(name, &index);
        return index;
    }
};

TEST_F(GraphicGroup, RegistersEveryNameOnceInOrder) {
    // A wrong total stops the test here, because the lines below read records by fixed positions
    // up to 324. Adding or removing a row of the group means changing these numbers too.
    ASSERT_EQ(Function_Count(), 325);
    // A set drops repeats, so 325 distinct names out of 325 records shows that none is registered
    // twice.
    std::set<std::string> names;
    for (int32_t i = 0; i < Function_Count(); ++i) names.insert(Function_Record(i)->name);
    EXPECT_EQ(names.size(), 325u);
    EXPECT_STREQ(Function_Record(0)->name, "display_get_width");
    EXPECT_STREQ(Function_Record(324)->name, "draw_get_swf_aa_level");
    // A few landmarks of the order.
    EXPECT_LT(IndexOf("draw_enable_drawevent"), IndexOf("display_get_windows_vertex_buffer_method"));
    // The checks for direct neighbours catch a row slipped in between, and those across two areas,
    // such as tile_layer_depth and surface_create, catch tables registered in the wrong order.
    EXPECT_EQ(IndexOf("font_get_uvs"), IndexOf("background_get_uvs") + 1);
    EXPECT_EQ(IndexOf("draw_self"), IndexOf("collision_shape") + 1);
    EXPECT_EQ(IndexOf("surface_create"), IndexOf("tile_layer_depth") + 1);
    EXPECT_EQ(IndexOf("surface_save"), IndexOf("draw_surface_tiled_ext") + 1);
}

TEST_F(GraphicGroup, ColourAndColorShareABody) {
    const char* pairs[][2] = {{"draw_set_color", "draw_set_colour"},
                              {"make_color_rgb", "make_colour_rgb"},
                              {"draw_text_ext_transformed_color", "draw_text_ext_transformed_colour"},
                              {"window_get_color", "window_get_colour"},
                              {"draw_vertex_texture_color", "draw_vertex_texture_colour"}};
    for (const auto& pair : pairs) {
        const BuiltinFunction* a = Find(pair[0]);
        const BuiltinFunction* b = Find(pair[1]);
        // Has to stop the test on failure, since the next lines read through both pointers.
        ASSERT_TRUE(a && b) << pair[0];
        // The two spellings must be separate records that point to the same function.
        EXPECT_NE(a, b) << pair[0];
        EXPECT_EQ(a->function, b->function) << pair[0];
    }
}

TEST_F(GraphicGroup, RegisteredArgumentCounts) {
    struct Case {
        // The counts are written out again here instead of being read from the tables, so an
        // accidental edit of a row shows up.
        const char* name;
        int count;
    } cases[] = {{"display_reset", 1},     {"draw_roundrect_ext", 5}, {"draw_roundrect_colour_ext", 7},
                 {"draw_shape", 11},       {"draw_shape_string", 10}, {"draw_sprite_general", 16},
                 {"surface_copy_part", 8}, {"tile_add", 8},           {"draw_surface_general", 15},
                 {"screen_save_part", 5}};
    for (const Case& c : cases) {
        const BuiltinFunction* f = Find(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->argumentCount, c.count) << c.name;
    }
    // The skeleton names have their bodies; the colour spellings share one.
    EXPECT_EQ(Find("skeleton_animation_set")->function, &F_SkeletonAnimationSet);
    EXPECT_EQ(Find("skeleton_slot_color_get")->function, Find("skeleton_slot_colour_get")->function);
    // The longer name is expected to run the same body as the shorter one.
    EXPECT_EQ(Find("skeleton_animation_get_ext")->function, Find("skeleton_animation_get")->function);
    EXPECT_EQ(Find("draw_sprite")->function, &F_DrawSprite);
}

}  // namespace
