/*
 * Exercises the layer built-ins as a script reaches them, by name and with script values as
 * arguments, mostly against a running room made from hand-written data. The shared fixture
 * declares one object and can start a room with three known layers. The tests call built-ins and
 * compare the returned value, the console text, the last error and the room's own layer
 * structures. A table of wrong argument counts drives the first test, and smaller local tables
 * drive the checks of missing targets and default values. The last error, the console text and the
 * layer globals carry over from call to call, so a test clears or marks them before the call whose
 * effect it checks.
 */
#include "Files/Room/Function_Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Room/RoomBuiltinTestWorld.h"

namespace {

// Extends the base world with one declared object and a starter for a room of known layers, which
// is why the tests can use the literal ids 7, 3 and 5.
class LayerBuiltins : public BuiltinWorld {
protected:
    // The base set-up has to run first, because Declare and Complete work on the world it
    // prepares. Declaring object 0 gives the tests an object to create instances of.
    void SetUp() override {
        BuiltinWorld::SetUp();
        Declare(0, "obj");
        Complete();
    }
    // A running room whose data holds an instance layer "Instances" (id 7, depth 0), a background
    // layer "Background" (id 3, depth 100) and an asset layer "Assets" (id 5, depth 50) with a
    // sprite named "tree".
    CRoom* StartDataRoom() {
        RoomLayerRecord background;
        background.name = "Background";
        background.id = 3;
        background.kind = ROOM_LAYER_BACKGROUND;
        background.depth = 100;
        background.spriteIndex = 2;
        RoomLayerRecord assets;
        assets.name = "Assets";
        assets.id = 5;
        assets.kind = ROOM_LAYER_ASSETS;
        assets.depth = 50;
        RoomAssetSprite tree;
        tree.name = "tree";
        // Differs from the background's sprite 2, so a lookup that returns 4 can only have found
        // the tree.
        tree.spriteIndex = 4;
        assets.assetSprites.push_back(tree);
        // The layers are handed over as 7, 3, 5, which is not their depth order 7, 5, 3. A test
        // that reads them back by depth therefore notices a list kept in the order of the data.
        Room_Start(AddRoom(Record("rm", {}, {InstanceLayer(7, "Instances", 0, {}), background, assets})), false);
        // The running room, not the template AddRoom stored. A test that needs a template asks
        // Room_Data for it.
        return Room_Current();
    }
    // Gives the console text added since a mark, which is console.text.size() taken before the
    // call. If nothing was printed, the mark equals the size and substr gives "", which is how
    // silence is checked. A mark beyond the end would make substr throw, so the console text must
    // not be cleared in between.
    std::string ConsoleSince(size_t mark) const { return console.text.substr(mark); }
};

// One row of the wrong-count table, holding a single call that the built-in must reject.
struct CountCase {
    const char* name;
    // A count the built-in refuses, not the one it needs. It is also the number of argument values
    // built for the call.
    int callWith;
    const char* message;  // null: "<name>() - wrong number of arguments"
    // The start value depends on the built-in: -1, 0, or -4 for layer_instance_get_instance.
    double result;
};

// Every built-in of the layer group called with a wrong argument count: its exact message and the
// start value it returns.
const CountCase kCountCases[] = {
    {"layer_create", 0, "layer_create() - must have at least 1 argument", -1},
    {"layer_destroy", 2, nullptr, -1},
    {"layer_exists", 2, nullptr, 0},
    {"layer_get_id", 2, nullptr, -1},
    {"layer_get_name", 0, "layer_get_name() - takes a layer name or ID", -1},
    {"layer_depth", 1, "layer_depth() - wrong number of parameters", -1},
    {"layer_get_depth", 0, nullptr, -1},
    {"layer_x", 1, nullptr, -1},
    {"layer_y", 1, nullptr, -1},
    {"layer_get_x", 0, nullptr, 0},
    {"layer_get_y", 0, nullptr, 0},
    {"layer_hspeed", 1, nullptr, -1},
    {"layer_vspeed", 1, nullptr, -1},
    {"layer_get_hspeed", 0, nullptr, 0},
    {"layer_get_vspeed", 0, nullptr, 0},
    {"layer_set_visible", 1, nullptr, -1},
    {"layer_get_visible", 0, nullptr, 0},
    {"layer_script_begin", 1, nullptr, -1},
    {"layer_script_end", 1, nullptr, -1},
    {"layer_get_script_begin", 0, nullptr, -1},
    {"layer_get_script_end", 0, nullptr, -1},
    {"layer_shader", 1, nullptr, -1},
    {"layer_get_shader", 0, nullptr, -1},
    {"layer_get_all", 1, "layer_get_all() - doesn't take any arguments", -1},
    {"layer_get_all_elements", 0, "layer_get_all_elements() - takes one argument", -1},
    {"layer_get_element_type", 0, "layer_get_element_type() - takes a single parameter", -1},
    {"layer_get_element_layer", 0, "layer_get_element_layer() - takes a single parameter", -1},
    {"layer_element_move", 1, "layer_element_move() - takes two parameters", -1},
    {"layer_background_get_id", 0, nullptr, -1},
    {"layer_background_exists", 1, nullptr, -1},
    {"layer_background_create", 1, nullptr, -1},
    {"layer_background_destroy", 0, nullptr, -1},
    {"layer_background_visible", 1, nullptr, -1},
    {"layer_background_htiled", 1, nullptr, -1},
    {"layer_background_vtiled", 1, nullptr, -1},
    {"layer_background_xscale", 1, nullptr, -1},
    {"layer_background_yscale", 1, nullptr, -1},
    {"layer_background_stretch", 1, nullptr, -1},
    {"layer_background_blend", 1, nullptr, -1},
    {"layer_background_alpha", 1, nullptr, -1},
    {"layer_background_index", 1, nullptr, -1},
    {"layer_background_speed", 1, nullptr, -1},
    {"layer_background_sprite", 1, nullptr, -1},
    // One implementation serves both names.
    {"layer_background_change", 1, "layer_background_sprite() - wrong number of arguments", -1},
    {"layer_background_get_visible", 0, nullptr, -1},
    {"layer_background_get_sprite", 0, nullptr, -1},
    {"layer_background_get_htiled", 0, nullptr, -1},
    {"layer_background_get_vtiled", 0, nullptr, -1},
    {"layer_background_get_xscale", 0, nullptr, -1},
    {"layer_background_get_yscale", 0, nullptr, -1},
    {"layer_background_get_stretch", 0, nullptr, -1},
    {"layer_background_get_blend", 0, nullptr, -1},
    {"layer_background_get_alpha", 0, nullptr, -1},
    {"layer_background_get_index", 0, nullptr, -1},
    {"layer_background_get_speed", 0, nullptr, -1},
    {"layer_sprite_get_id", 1, nullptr, -1},
    {"layer_sprite_exists", 1, nullptr, -1},
    {"layer_sprite_create", 3, nullptr, -1},
    {"layer_sprite_destroy", 0, nullptr, -1},
    {"layer_sprite_change", 1, nullptr, -1},
    {"layer_sprite_index", 1, nullptr, -1},
    {"layer_sprite_speed", 1, nullptr, -1},
    {"layer_sprite_xscale", 1, nullptr, -1},
    {"layer_sprite_yscale", 1, nullptr, -1},
    {"layer_sprite_angle", 1, nullptr, -1},
    {"layer_sprite_blend", 1, nullptr, -1},
    {"layer_sprite_alpha", 1, nullptr, -1},
    {"layer_sprite_x", 1, nullptr, -1},
    {"layer_sprite_y", 1, nullptr, -1},
    {"layer_sprite_get_sprite", 0, nullptr, -1},
    {"layer_sprite_get_index", 0, nullptr, -1},
    {"layer_sprite_get_speed", 0, nullptr, -1},
    {"layer_sprite_get_xscale", 0, nullptr, -1},
    {"layer_sprite_get_yscale", 0, nullptr, -1},
    {"layer_sprite_get_angle", 0, nullptr, -1},
    {"layer_sprite_get_blend", 0, nullptr, -1},
    {"layer_sprite_get_alpha", 0, nullptr, -1},
    {"layer_sprite_get_x", 0, nullptr, -1},
    {"layer_sprite_get_y", 0, nullptr, -1},
    {"layer_tile_exists", 3, "layer_tile_exists() - takes one or two parameters", 0},
    {"layer_tile_create", 7, nullptr, -1},
    {"layer_tile_destroy", 0, nullptr, -1},
    {"layer_tile_region", 4, nullptr, -1},
    {"layer_tile_get_region", 0, nullptr, -1},
    {"layer_tile_change", 1, "\"layer_tile_change\"() - wrong number of arguments", -1},
    {"layer_tile_xscale", 1, "\"layer_tile_xscale\"() - wrong number of arguments", -1},
    {"layer_tile_yscale", 1, "\"layer_tile_yscale\"() - wrong number of arguments", -1},
    {"layer_tile_blend", 1, "\"layer_tile_blend\"() - wrong number of arguments", -1},
    {"layer_tile_alpha", 1, "\"layer_tile_alpha\"() - wrong number of arguments", -1},
    {"layer_tile_x", 1, "\"layer_tile_x\"() - wrong number of arguments", -1},
    {"layer_tile_y", 1, "\"layer_tile_y\"() - wrong number of arguments", -1},
    {"layer_tile_visible", 1, "\"layer_tile_visible\"() - wrong number of arguments", -1},
    {"layer_tile_get_sprite", 0, "\"layer_tile_get_sprite\"() - wrong number of arguments", -1},
    {"layer_tile_get_xscale", 0, "\"layer_tile_get_xscale\"() - wrong number of arguments", -1},
    {"layer_tile_get_yscale", 0, "\"layer_tile_get_yscale\"() - wrong number of arguments", -1},
    {"layer_tile_get_blend", 0, "\"layer_tile_get_blend\"() - wrong number of arguments", -1},
    {"layer_tile_get_alpha", 0, "\"layer_tile_get_alpha\"() - wrong number of arguments", -1},
    {"layer_tile_get_x", 0, "\"layer_tile_get_x\"() - wrong number of arguments", -1},
    {"layer_tile_get_y", 0, "\"layer_tile_get_y\"() - wrong number of arguments", -1},
    {"layer_tile_get_visible", 0, "\"layer_tile_get_visible\"() - wrong number of arguments", -1},
    {"layer_add_instance", 1, nullptr, -1},
    {"layer_has_instance", 1, nullptr, -1},
    {"layer_instance_get_instance", 0, nullptr, -4},
    {"layer_destroy_instances", 2, "layer_destroy_instances() - takes one argument", -1},
    {"instance_activate_layer", 0, nullptr, 0},
    {"instance_deactivate_layer", 0, nullptr, 0},
};

// Looks each built-in up by name and calls the registered function directly, with null for both
// instances. For example, layer_destroy is called with two arguments and has a null message, so
// the test expects "layer_destroy() - wrong number of arguments" and the result -1.
TEST_F(LayerBuiltins, AWrongArgumentCountShowsItsMessageAndReturnsTheStartValue) {
    CRoom* room = StartDataRoom();
    // The arguments hold 7, the id of a real layer. A layer_destroy that went on despite its wrong
    // count would remove that layer, and the count compared after the loop would show it.
    int32_t layersBefore = room->layers.list.count;
    for (const CountCase& c : kCountCases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row so that a leftover message cannot satisfy the next one. The rows
        // layer_background_sprite and layer_background_change stand next to each other and expect
        // the same text, so a silent second call would otherwise pass.
        g_LastError.clear();
        // For a count of 0 the vector is empty and data() may be null, so a built-in has to look
        // at the count before it reads an argument.
        std::vector<ScriptValue> args(c.callWith, N(7));
        int32_t index = -1;
        // Asserted rather than expected, because an unknown name would leave no usable index for
        // the call below.
        ASSERT_TRUE(Function_Find(c.name, &index));
        ScriptValue result;
        Function_Record(index)->function(result, nullptr, nullptr, c.callWith, args.data());
        std::string expected = c.message ? c.message : std::string(c.name) + "() - wrong number of arguments";
        EXPECT_EQ(g_LastError, expected);
        // The kind is settled first, since the real member only has a meaning when the result is a
        // number.
        ASSERT_TRUE(result.IsNumber());
        EXPECT_EQ(result.real, c.result);
    }
    // The console shows the message with a prefix and a line break, while g_LastError holds the
    // bare text.
    EXPECT_NE(console.text.find("ERROR!!! :: layer_depth() - wrong number of parameters\n"), std::string::npos);
    EXPECT_EQ(room->layers.list.count, layersBefore);  // nothing was made or destroyed

    // The two that answer otherwise: an array, and no result at all.
    g_LastError.clear();
    EXPECT_EQ(Reals("layer_get_id_at_depth", {}), std::vector<double>{-1});
    EXPECT_EQ(g_LastError, "layer_get_id_at_depth() - takes a single argument");
    EXPECT_TRUE(Call("layer_force_draw_depth", {N(1)}).IsUndefined());
    EXPECT_EQ(g_LastError, "layer_force_draw_depth() - takes two parameters");
    // The one argument given was 1, which would have switched the forcing on. The flag still being
    // false shows that the count is checked before anything is stored.
    EXPECT_FALSE(g_Layers.drawDepthForced);
}

// New ids go on from the highest layer id in the room data, so 7 is followed by 8 and then 9. The
// default name is made from the id, but 8 and 9 look the same in decimal and hexadecimal and do
// not show which base is used.
TEST_F(LayerBuiltins, CreatedLayersTakeIdsAboveTheRoomDataAndHexadecimalNames) {
    StartDataRoom();  // layer ids up to 7
    EXPECT_EQ(Real("layer_create", {N(100)}), 8);
    EXPECT_EQ(Text("layer_get_name", {N(8)}), "_layer_8");
    EXPECT_EQ(Real("layer_create", {N(100)}), 9);
    EXPECT_EQ(Text("layer_get_name", {N(9)}), "_layer_9");
    // Moving the counter to 25 makes the next id 26 without creating the layers between. 26 is 1 *
    // 16 + 10, so the name must end in "1a", with a lower-case digit.
    g_Layers.lastRuntimeLayerId = 25;
    EXPECT_EQ(Real("layer_create", {N(0)}), 26);
    EXPECT_EQ(Text("layer_get_name", {N(26)}), "_layer_1a");
    // A given name is kept as it is, even an empty one.
    double unnamed = Real("layer_create", {N(100), S("")});
    EXPECT_EQ(Text("layer_get_name", {N(unnamed)}), "");
    double named = Real("layer_create", {N(100), S("Front"), N(5)});  // extra arguments are ignored
    EXPECT_EQ(Text("layer_get_name", {N(named)}), "Front");
    // The lower-case text finds the layer named "Front", and its depth is the 100 of the first
    // argument, not the extra 5.
    EXPECT_EQ(Real("layer_get_depth", {S("front")}), 100);
}

// For layer_exists the kind of the argument picks the search: text is compared with names, a
// number with ids. layer_get_id has no such choice and searches by name even when it gets a
// number.
TEST_F(LayerBuiltins, LayersAreFoundByCaseBlindNameOrByIdAndLayerGetIdAlwaysTakesAName) {
    CRoom* room = StartDataRoom();
    EXPECT_EQ(Real("layer_exists", {S("BACKGROUND")}), 1);
    EXPECT_EQ(Real("layer_exists", {N(3)}), 1);
    EXPECT_EQ(Real("layer_exists", {N(4)}), 0);
    // One layer is now named "7" while another has the id 7, so the two ways to read the number 7
    // give different answers.
    double seven = Real("layer_create", {N(10), S("7")});
    EXPECT_EQ(Real("layer_get_id", {N(7)}), seven);  // the layer named "7", not the one with id 7
    EXPECT_EQ(Real("layer_get_id", {S("instances")}), 7);
    EXPECT_EQ(Real("layer_get_id", {S("nothing")}), -1);

    // No layer of this room has depth 40, so an automatic layer is made for the instance, and the
    // instance's layerId leads to it.
    CInstance* instance = room->CreateInstanceAtDepth(0, 0, 40, 0);
    EXPECT_EQ(Text("layer_get_name", {N(instance->layerId)}), "");  // automatic layers have no name
}

// Two created layers share depth 60 and must come back in the order of their creation, without the
// automatic layers that creating instances by depth brings in.
TEST_F(LayerBuiltins, DepthListsAndAllLayersLeaveAutomaticLayersOut) {
    CRoom* room = StartDataRoom();
    double first = Real("layer_create", {N(60), S("a")});
    double second = Real("layer_create", {N(60), S("b")});
    room->CreateInstanceAtDepth(0, 0, 60, 0);
    room->CreateInstanceAtDepth(0, 0, 70, 0);
    EXPECT_EQ(Reals("layer_get_id_at_depth", {N(60)}), (std::vector<double>{first, second}));
    // Depth 70 holds nothing but the automatic layer of the second instance, so it answers like a
    // depth without layers: an array with the single value -1.
    EXPECT_EQ(Reals("layer_get_id_at_depth", {N(70)}), std::vector<double>{-1});
    // The depths behind these ids are 0, 50, 60, 60 and 100.
    EXPECT_EQ(Reals("layer_get_all"), (std::vector<double>{7, 5, first, second, 3}));  // by depth

    // A room without layers gives an empty array here, unlike layer_get_id_at_depth, which puts a
    // -1 in its array when it finds nothing.
    Room_Switch(AddRoom(Record("empty")));
    EXPECT_EQ(Reals("layer_get_all"), std::vector<double>{});
}

// A new layer depth has three effects: the layer takes its new place in the room's list, its
// instances get the depth at once, and each of them is queued for the deferred flush.
TEST_F(LayerBuiltins, LayerDepthMovesTheLayerAndGivesItsInstancesTheNewDepth) {
    CRoom* room = StartDataRoom();
    CLayer* layer = Layer_FindById(room, 7);
    CInstance* a = room->CreateInstanceOnLayer(0, 0, layer, 0);
    CInstance* b = room->CreateInstanceOnLayer(0, 0, layer, 0);
    // Creating the instances may have queued changes of its own. The list is emptied so that the
    // counts below come from layer_depth alone.
    Instance_PendingDepthChange.Clear();

    Call("layer_depth", {N(7), N(0)});  // its own depth: nothing happens
    EXPECT_EQ(Instance_PendingDepthChange.count, 0);

    // 300 is more than the largest depth in the room, 100, so the layer goes from the front of the
    // depth-ordered list to its end.
    Call("layer_depth", {S("Instances"), N(300)});
    EXPECT_EQ(layer->depth, 300);
    EXPECT_EQ(room->layers.list.last, layer);
    EXPECT_EQ(a->depth, 300.0f);
    EXPECT_EQ(b->depth, 300.0f);
    EXPECT_EQ(Instance_PendingDepthChange.count, 2);
    // The flush works through both queued instances. Had they kept depth 0 while their layer moved
    // to 300, the two would no longer agree and the layer id checked next could change.
    Room_FlushDeferredLists();
    EXPECT_EQ(a->layerId, 7);  // the flush finds them at their layer's depth already
    EXPECT_EQ(Real("layer_get_depth", {N(7)}), 300);
}

// Each setting is written and read back through its own getter, with different values so that
// swapped fields would show. The fractions 1.25 and 0.5 are exact in binary, which lets the test
// compare for equality even if they are held in single precision.
TEST_F(LayerBuiltins, OffsetsSpeedsVisibilityScriptsAndShaderReadBack) {
    StartDataRoom();
    Call("layer_x", {N(7), N(1.25)});
    Call("layer_y", {N(7), N(-3)});
    Call("layer_hspeed", {N(7), N(0.5)});
    Call("layer_vspeed", {N(7), N(2)});
    Call("layer_set_visible", {N(7), N(0.4)});  // 0.4 is false for the boolean fetcher
    Call("layer_shader", {N(7), N(12)});
    EXPECT_EQ(Real("layer_get_x", {N(7)}), 1.25);
    EXPECT_EQ(Real("layer_get_y", {N(7)}), -3);
    EXPECT_EQ(Real("layer_get_hspeed", {N(7)}), 0.5);
    EXPECT_EQ(Real("layer_get_vspeed", {N(7)}), 2);
    EXPECT_EQ(Real("layer_get_visible", {N(7)}), 0);
    EXPECT_EQ(Real("layer_get_shader", {N(7)}), 12);

    // An index of -1 means no script. It comes before the real index because the next check needs
    // the layer-script instance not to exist yet.
    Call("layer_script_begin", {N(7), N(-1)});
    EXPECT_EQ(g_Layers.scriptInstance, nullptr);  // clearing makes no layer-script instance
    // Setting a real script index is what brings the layer-script instance into being. It belongs
    // to no object, hence the object index -1 below.
    Call("layer_script_end", {N(7), N(4)});
    EXPECT_EQ(Real("layer_get_script_end", {N(7)}), 4);
    // Asserted because the next two lines read through the pointer.
    ASSERT_NE(g_Layers.scriptInstance, nullptr);
    EXPECT_EQ(g_Layers.scriptInstance->id, 0);
    EXPECT_EQ(g_Layers.scriptInstance->objectIndex, -1);
}

// Each row names a layer or element that does not exist. What is printed goes to the console alone
// and g_LastError stays empty, which sets these cases apart from the wrong argument counts, whose
// messages fill it.
TEST_F(LayerBuiltins, MissingLayersAndElementsPrintTheirLinesOrStaySilent) {
    StartDataRoom();
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        // Compared in full, so the line break counts: the text of layer_background_create ends
        // without one, while the other printed lines have it.
        const char* line;  // "" when silent
        // The value for a missing target follows the built-in: -1 from the setters, 0 from
        // layer_get_visible and layer_get_x, and 1 from layer_sprite_get_xscale, a scale that
        // changes nothing.
        double result;
    };
    // The value arguments of a missing layer are not read, so a text there raises no error.
    const Case cases[] = {
        {"layer_destroy", {N(99)}, "layer_destroy() - layer not found in current room\n", -1},
        {"layer_depth", {N(99), S("x")}, "layer_depth() - can't find specified layer\n", -1},
        {"layer_get_depth", {N(99)}, "layer_get_depth() - layer not found in current room\n", -1},
        {"layer_set_visible",
         {N(99), S("x")},
         "layer_set_visible() - could not find specified layer in current room\n",
         -1},
        {"layer_get_visible", {N(99)}, "layer_get_visible() - could not find specified layer in current room\n", 0},
        {"layer_get_all_elements", {N(99)}, "layer_get_all_elements() - can't find specified layer\n", -1},
        {"layer_get_element_type", {N(99)}, "layer_get_element_type() - can't find specified element\n", -1},
        {"layer_get_element_layer", {N(99)}, "layer_get_element_layer() - can't find specified element\n", -1},
        {"layer_element_move", {N(99), N(7)}, "layer_element_move() - can't find specified element\n", -1},
        {"layer_background_create",
         {S("none"), N(1)},
         "layer_background_create() - could not find specified layer in current room",
         -1},
        {"layer_sprite_create",
         {N(99), N(0), N(0), N(1)},
         "layer_sprite_create() - could not find specified layer in current room\n",
         -1},
        {"layer_tile_create",
         {N(99), N(0), N(0), N(1), N(0), N(0), N(8), N(8)},
         "layer_tile_create() - could not find specified layer in current room\n",
         -1},
        {"layer_x", {N(99), S("x")}, "", -1},
        {"layer_get_x", {N(99)}, "", 0},
        {"layer_background_alpha", {N(99), S("x")}, "", -1},
        {"layer_sprite_get_xscale", {N(99)}, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_LastError.clear();
        // Taken just before the call, so that the output of earlier rows is left out of the
        // comparison.
        size_t mark = console.text.size();
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(c.name, &index));
        // A modifiable copy, because the row is const while the function takes a plain pointer to
        // its arguments.
        std::vector<ScriptValue> args = c.args;
        ScriptValue result;
        Function_Record(index)->function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        EXPECT_EQ(ConsoleSince(mark), c.line);
        EXPECT_EQ(g_LastError, "");
        EXPECT_EQ(result.real, c.result);
        // The direct call goes round the fixture's helpers, so the argument values and the result
        // are released by hand.
        for (ScriptValue& value : args) ScriptValue_Free(&value);
        ScriptValue_Free(&result);
    }
}

// Follows one sprite from layer 7 to layer 5. Two failed moves come first, and after the one with
// a bad target type the sprite must still be on layer 7.
TEST_F(LayerBuiltins, ElementKindLayerAndMovingAnElementById) {
    StartDataRoom();
    double sprite = Real("layer_sprite_create", {N(7), N(1), N(2), N(3)});
    EXPECT_EQ(Real("layer_get_element_type", {N(sprite)}), LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(Real("layer_get_element_layer", {N(sprite)}), 7);
    EXPECT_EQ(Reals("layer_get_all_elements", {N(7)}), std::vector<double>{sprite});

    // The target layer is an id only: a name goes through the number fetcher, which reports it.
    Call("layer_element_move", {N(sprite), S("Assets")});
    EXPECT_NE(g_LastError.find("expecting a Number (VLGI32)"), std::string::npos) << g_LastError;
    EXPECT_EQ(Real("layer_get_element_layer", {N(sprite)}), 7);
    // The error was expected. The abort flag is lowered so that it does not carry over into the
    // calls below.
    g_ErrorAborting = false;

    size_t mark = console.text.size();
    // The element exists and only the target is missing, so the line differs from the one for an
    // unknown element.
    Call("layer_element_move", {N(sprite), N(42)});
    EXPECT_EQ(ConsoleSince(mark), "layer_element_move() - can't find target layer\n");
    Call("layer_element_move", {N(sprite), N(5)});
    EXPECT_EQ(Real("layer_get_element_layer", {N(sprite)}), 5);
    // Asks from the side of the target layer, so the move must show in a search of layer 5 as well
    // as in the element's own answer.
    EXPECT_EQ(Real("layer_sprite_exists", {N(5), N(sprite)}), 1);
}

// The forced depth is global and not part of a room, so no room is started. It is kept within
// -16000 to 16000, and both ends are tried.
TEST_F(LayerBuiltins, ForcedDrawDepthIsClampedAndTheForceFlagIsABoolean) {
    Call("layer_force_draw_depth", {N(1), N(20000)});
    EXPECT_EQ(Real("layer_get_forced_depth"), 16000);
    EXPECT_EQ(Real("layer_is_draw_depth_forced"), 1);
    // 0.5 still reads as false. The depth is stored even though the flag is off: the getter gives
    // the new -16000, not the earlier 16000.
    Call("layer_force_draw_depth", {N(0.5), N(-20000)});
    EXPECT_EQ(Real("layer_get_forced_depth"), -16000);
    EXPECT_EQ(Real("layer_is_draw_depth_forced"), 0);
}

// While a target room is set, the layer built-ins work on what Room_Data gives for that index, and
// the running room stays as it is.
TEST_F(LayerBuiltins, TheTargetRoomIsTheTemplateOfAnotherRoomUntilReset) {
    StartDataRoom();
    int32_t other = AddRoom(Record("rm_other"));
    Call("layer_set_target_room", {N(other)});
    EXPECT_EQ(Real("layer_get_target_room"), other);
    double made = Real("layer_create", {N(0), S("Made")});
    // The layer is looked up in both rooms, because the returned id alone does not tell where the
    // layer was made.
    EXPECT_NE(Layer_FindById(Room_Data(other), static_cast<int32_t>(made)), nullptr);
    EXPECT_EQ(Layer_FindById(Room_Current(), static_cast<int32_t>(made)), nullptr);

    // A sprite made in a room that is not running waits for that room's start.
    double sprite = Real("layer_sprite_create", {N(made), N(0), N(0), N(1)});
    CLayerElement* element = Layer_FindElement(Room_Data(other), static_cast<int32_t>(sprite));
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(element->initialised);

    Call("layer_set_target_room", {N(99)});  // no such room: the current room, index kept
    EXPECT_EQ(Real("layer_exists", {S("Instances")}), 1);
    EXPECT_EQ(Real("layer_get_target_room"), 99);
    // After the reset the getter gives -1, the value for no target room.
    Call("layer_reset_target_room");
    EXPECT_EQ(Real("layer_get_target_room"), -1);
}

// Background, sprite and tile elements.

TEST_F(LayerBuiltins, NewElementsReadBackTheirDefaultsAndBlendSignsDiffer) {
    StartDataRoom();
    // Only the layer and the sprite are given, so the other getters show the defaults: scales,
    // alpha and speed 1, image index 0, tiling and stretching off.
    double background = Real("layer_background_create", {N(7), N(6)});
    const std::pair<const char*, double> backgroundDefaults[] = {
        {"layer_background_get_visible", 1}, {"layer_background_get_sprite", 6},  {"layer_background_get_htiled", 0},
        {"layer_background_get_vtiled", 0},  {"layer_background_get_stretch", 0}, {"layer_background_get_xscale", 1},
        {"layer_background_get_yscale", 1},  {"layer_background_get_blend", -1},  {"layer_background_get_alpha", 1},
        {"layer_background_get_index", 0},   {"layer_background_get_speed", 1},
    };
    // The name is added to the message because every row fails on the same source line.
    for (const auto& [name, value] : backgroundDefaults) EXPECT_EQ(Real(name, {N(background)}), value) << name;

    // The x of 10.5 must come back unrounded, so element positions keep their fractions.
    double sprite = Real("layer_sprite_create", {N(7), N(10.5), N(20), N(3)});
    const std::pair<const char*, double> spriteDefaults[] = {
        {"layer_sprite_get_x", 10.5},   {"layer_sprite_get_y", 20},
        {"layer_sprite_get_sprite", 3}, {"layer_sprite_get_index", 0},
        {"layer_sprite_get_speed", 1},  {"layer_sprite_get_xscale", 1},
        {"layer_sprite_get_yscale", 1}, {"layer_sprite_get_angle", 0},
        {"layer_sprite_get_alpha", 1},  {"layer_sprite_get_blend", 4294967295.0},
    };
    for (const auto& [name, value] : spriteDefaults) EXPECT_EQ(Real(name, {N(sprite)}), value) << name;

    // After the layer come the position 32, 48, the sprite 5 and the region 16, 0, 16, 16. The
    // values differ enough that a swap of position and region would show.
    double tile = Real("layer_tile_create", {N(7), N(32), N(48), N(5), N(16), N(0), N(16), N(16)});
    // The default blend has all 32 bits set. A tile gives it unsigned, as a sprite does: 2^32 - 1
    // = 4294967295. The background getter above reads the same bits as -1.
    EXPECT_EQ(Real("layer_tile_get_blend", {N(tile)}), 4294967295.0);
    EXPECT_EQ(Real("layer_tile_get_visible", {N(tile)}), 1);
    EXPECT_EQ(Real("layer_tile_get_x", {N(tile)}), 32);
    EXPECT_EQ(Real("layer_tile_get_y", {N(tile)}), 48);
    EXPECT_EQ(Real("layer_tile_get_sprite", {N(tile)}), 5);
    EXPECT_EQ(Reals("layer_tile_get_region", {N(tile)}), (std::vector<double>{16, 0, 16, 16}));

    // The same setting reads back signed for a background and unsigned for a sprite.
    Call("layer_background_blend", {N(background), N(-1)});
    Call("layer_sprite_blend", {N(sprite), N(-1)});
    EXPECT_EQ(Real("layer_background_get_blend", {N(background)}), -1);
    EXPECT_EQ(Real("layer_sprite_get_blend", {N(sprite)}), 4294967295.0);
}

// Visibility is a test against 0 here, not the boolean reading that layer_set_visible uses, where
// 0.4 counts as false.
TEST_F(LayerBuiltins, TileSettersReadNumbersTheirOwnWay) {
    StartDataRoom();
    double tile = Real("layer_tile_create", {N(7), N(0), N(0), N(1), N(0), N(0), N(8), N(8)});
    Call("layer_tile_visible", {N(tile), N(0)});
    EXPECT_EQ(Real("layer_tile_get_visible", {N(tile)}), 0);
    Call("layer_tile_visible", {N(tile), N(-1)});  // anything but 0 shows it
    EXPECT_EQ(Real("layer_tile_get_visible", {N(tile)}), 1);

    // The blend goes through single precision: 24-bit colours are exact, 2^32 - 1 rounds to 2^32.
    const std::pair<double, double> blends[] = {
        {16777215, 16777215}, {4294967295.0, 0}, {-1, 4294967295.0}, {NAN, 0}, {1e30, 0}};
    // 16777215 is 2^24 - 1 and fits a float exactly. 4294967295 becomes 2^32, which no longer fits
    // in 32 bits and ends as 0, while -1 stays exact and wraps to 4294967295. NaN and 1e30 have no
    // 32-bit value and end as 0 too.
    for (const auto& [given, stored] : blends) {
        Call("layer_tile_blend", {N(tile), N(given)});
        EXPECT_EQ(Real("layer_tile_get_blend", {N(tile)}), stored) << given;
    }
    // Region, sprite and scale are all set before any is read, so a setter that disturbed
    // another's field would be noticed. The scale keeps its sign.
    Call("layer_tile_region", {N(tile), N(1), N(2), N(3), N(4)});
    Call("layer_tile_change", {N(tile), N(9)});
    Call("layer_tile_xscale", {N(tile), N(-2)});
    EXPECT_EQ(Reals("layer_tile_get_region", {N(tile)}), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Real("layer_tile_get_sprite", {N(tile)}), 9);
    EXPECT_EQ(Real("layer_tile_get_xscale", {N(tile)}), -2);
}

// An id only counts for a built-in when the element is of the kind in its name. A setter given
// another kind returns -1 and writes nothing.
TEST_F(LayerBuiltins, ElementsOfAnotherKindOrMissingGiveTheMissingValuesAndStayUnchanged) {
    StartDataRoom();
    double sprite = Real("layer_sprite_create", {N(7), N(0), N(0), N(1)});
    double background = Real("layer_background_create", {N(7), N(1)});
    EXPECT_EQ(Real("layer_background_alpha", {N(sprite), N(0.25)}), -1);
    // A new sprite has alpha 1. It would read 0.25 here if the background setter had written to
    // it.
    EXPECT_EQ(Real("layer_sprite_get_alpha", {N(sprite)}), 1);
    EXPECT_EQ(Real("layer_sprite_x", {N(background), N(50)}), -1);
    EXPECT_EQ(Real("layer_background_get_alpha", {N(background)}), 1);
    EXPECT_EQ(Real("layer_sprite_get_x", {N(sprite)}), 0);

    // These are not the defaults of a new element. A background's alpha is 1 when new but 0 when
    // missing, and its index 0 against -1, while its visibility is 1 in both cases.
    // layer_tile_get_region gives the plain number -1 here instead of an array.
    const std::pair<const char*, double> missing[] = {
        {"layer_background_get_visible", 1}, {"layer_background_get_index", -1}, {"layer_background_get_sprite", -1},
        {"layer_background_get_xscale", 1},  {"layer_background_get_alpha", 0},  {"layer_sprite_get_index", -1},
        {"layer_sprite_get_sprite", -1},     {"layer_sprite_get_xscale", 1},     {"layer_sprite_get_x", 0},
        {"layer_tile_get_xscale", 1},        {"layer_tile_get_sprite", -1},      {"layer_tile_get_region", -1},
        {"layer_tile_get_blend", 0},
    };
    for (const auto& [name, value] : missing) {
        EXPECT_EQ(Real(name, {N(12345)}), value) << name;
        // An element of another kind counts as missing.
        bool spriteGetter = std::string(name).starts_with("layer_sprite_");
        // Sprite getters get the background and the others get the sprite, so the kind never fits.
        // layer_tile_get_blend, for example, must give 0 and not the sprite's own 4294967295.
        EXPECT_EQ(Real(name, {N(spriteGetter ? background : sprite)}), value) << name;
    }
}

// Covers two kinds of search: from a layer and a name to an element id, and from a layer and an
// element id to whether the element is there.
TEST_F(LayerBuiltins, FindingElementsByLayerAndByName) {
    CRoom* room = StartDataRoom();
    // The background built from the room data carries its layer's name; a created one has none.
    double fromData = Real("layer_background_get_id", {S("Background")});
    // -1 means not found. The test stops here in that case, since the checks below need a real
    // element id.
    ASSERT_GE(fromData, 0);
    EXPECT_EQ(Real("layer_background_exists", {N(3), N(fromData)}), 1);
    EXPECT_EQ(Real("layer_background_exists", {N(7), N(fromData)}), 0);  // exists, but elsewhere
    Real("layer_background_create", {N(7), N(1)});
    // Layer 7 does hold a background now, but the search compares names and this one has none, so
    // the answer is still -1.
    EXPECT_EQ(Real("layer_background_get_id", {N(7)}), -1);

    // Both names are matched without regard to case. Sprite 4, read below, shows that the element
    // is the one from the room data.
    double tree = Real("layer_sprite_get_id", {S("Assets"), S("TREE")});
    ASSERT_GE(tree, 0);
    EXPECT_EQ(Real("layer_sprite_get_sprite", {N(tree)}), 4);
    // The search stays within the given layer: the tree exists, but on another one.
    EXPECT_EQ(Real("layer_sprite_get_id", {S("Instances"), S("tree")}), -1);

    double tile = Real("layer_tile_create", {N(5), N(0), N(0), N(1), N(0), N(0), N(8), N(8)});
    EXPECT_EQ(Real("layer_tile_exists", {N(tree)}), 1);  // one argument: any element of the id
    // With a layer given, the kind counts as well. The tree is on layer 5 but is a sprite, so the
    // answer turns from 1 to 0.
    EXPECT_EQ(Real("layer_tile_exists", {N(5), N(tree)}), 0);
    EXPECT_EQ(Real("layer_tile_exists", {N(5), N(tile)}), 1);
    // Here the kind fits and the layer does not, since the tile was made on layer 5.
    EXPECT_EQ(Real("layer_tile_exists", {N(7), N(tile)}), 0);

    // layer_background_change is layer_background_sprite under another name.
    Call("layer_background_change", {N(fromData), N(8)});
    EXPECT_EQ(Real("layer_background_get_sprite", {N(fromData)}), 8);
    (void)room;
}

// Destroying goes by id alone, unlike the getters and setters, which also check the kind. An
// automatic layer lasts as long as it holds something and goes with its last element.
TEST_F(LayerBuiltins, DestroyingAnyElementByIdAndEmptiedAutomaticLayersGo) {
    CRoom* room = StartDataRoom();
    double sprite = Real("layer_sprite_create", {N(7), N(0), N(0), N(1)});
    Call("layer_background_destroy", {N(sprite)});  // any kind
    EXPECT_EQ(Layer_FindElement(room, static_cast<int32_t>(sprite)), nullptr);

    CLayer* automatic = Layer_CreateAutomatic(room, 400);
    // Copied now because the layer disappears with its last element, and the pointer must not be
    // read after that.
    int32_t automaticId = automatic->id;
    double a = Real("layer_tile_create", {N(automaticId), N(0), N(0), N(1), N(0), N(0), N(8), N(8)});
    double b = Real("layer_sprite_create", {N(automaticId), N(0), N(0), N(1)});
    Call("layer_tile_destroy", {N(a)});
    // The sprite is still there, so taking away the tile must leave the layer in place.
    EXPECT_NE(Layer_FindById(room, automaticId), nullptr);
    Call("layer_sprite_destroy", {N(b)});
    EXPECT_EQ(Layer_FindById(room, automaticId), nullptr);
}

}  // namespace
