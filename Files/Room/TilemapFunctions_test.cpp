// The tile word and tilemap built-ins: bit operations, the tile-count check of tilemap_set, stored
// words keeping every bit, resizing, pixel lookups at the map's edges, and their error texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Background/Background.h"
#include "Files/Code/CodeSeams.h"
#include "Files/Code/Code_Function.h"
#include "Files/Room/RoomTestWorld.h"
#include "Files/Room/TilemapFunctions.h"

namespace {

// Each test starts with room "rm" running, holding one layer (id 7) and one map of 5 columns by 3
// rows on it. Call runs a built-in by its script name, Number reads the numeric result, and the
// tests judge the outcome from that result plus the text left in console.text or g_LastError.
class TilemapBuiltins : public RoomWorld {
protected:
    void SetUp() override {
        RoomWorld::SetUp();
        // Call finds built-ins by name, so both tables must be registered before the first call
        // below.
        Function_AddTable(Tilemap_Builtins);
        Function_AddTable(Tilemap_CellBuiltins);
        Background_Free();
        tileset_ = Background_NewSlot();
        CBackground* tileset = Background_Data(tileset_);
        tileset->tileWidth = 16;
        tileset->tileHeight = 8;
        tileset->tileColumns = 4;
        tileset->framesPerTile = 1;
        // Ten tiles make 0 to 9 the accepted indices; 10 is the first one refused.
        tileset->tileCount = 10;
        tileset->tileIds.assign(10, 1);
        RoomLayerRecord layer = InstanceLayer(7, "Ground", 0, {});
        // The layer sits away from the origin so that a pixel lookup which forgets to add the
        // layer's position gives a wrong cell.
        layer.x = 100;
        layer.y = 50;
        // The map is created on layer 7, so the room holding that layer has to be started first.
        Room_Start(AddRoom(Record("rm", {}, {layer})), false);
        map_ = Number("layer_tilemap_create", {N(7), N(4), N(2), N(tileset_), N(5), N(3)});
        g_Layers.tilemapGlobalMask = 0x7FFFFFFF;
    }
    void TearDown() override {
        Background_Free();
        RoomWorld::TearDown();
    }

    // Self and other are passed as null, which suits only built-ins that work without an instance.
    // An unknown name fails the test here but does not stop it.
    ScriptValue Call(const char* name, std::vector<ScriptValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        ScriptValue result;
        Builtin_SetCurrentName(name);
        // The current name is set before the call because error texts begin with it.
        if (const BuiltinFunction* record = Function_Record(index)) {
            record->function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        }
        return result;
    }
    // Reads the number without looking at the value's kind, so it fits only built-ins that answer
    // with a number.
    double Number(const char* name, std::vector<ScriptValue> args) { return Call(name, std::move(args)).real; }
    static ScriptValue N(double value) { return ScriptValue::Real(value); }

    int tileset_ = -1;
    double map_ = -1;
};

TEST_F(TilemapBuiltins, TileWordsAreBitOperations) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double result;
    };
    // The expected words show the layout: the index fills the low 19 bits, mirror is bit 28, flip
    // bit 29 and rotate bit 30. In the first row 0x30000005 loses its low 19 bits and 0x80000,
    // which is bit 19, is added whole. The casts to int32_t are needed because results come back
    // signed: 0xFFF80000 is expected as -524288.
    const Case cases[] = {
        {"tile_set_index", {0x30000005, 0x80000}, static_cast<int32_t>(0x30080000)},  // index not masked
        {"tile_set_index", {0x10000000, 9}, 0x10000009},
        {"tile_set_empty", {-1}, static_cast<int32_t>(0xFFF80000u)},
        {"tile_set_mirror", {7, 1}, 0x10000007},
        {"tile_set_mirror", {0x10000007, 0.5}, 7},  // a flag counts above 0.5
        {"tile_set_flip", {7, 0.6}, 0x20000007},
        {"tile_set_rotate", {7, 1}, 0x40000007},
        {"tile_get_index", {0x7008000F}, 0xF},
        {"tile_get_empty", {0x70080000}, 1},
        {"tile_get_mirror", {0x10000000}, 1},
        {"tile_get_flip", {0x10000000}, 0},
        {"tile_get_rotate", {0x40000000}, 1},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(N(a));
        // The name and first argument are printed because one loop covers all rows and the line
        // number alone would not tell them apart.
        EXPECT_EQ(Number(c.name, args), c.result) << c.name << "(" << c.args[0] << ")";
    }
}

TEST_F(TilemapBuiltins, SetChecksTheMaskedIndexAgainstTheTileCount) {
    // Stops here if creation failed; every later check would otherwise fail for that one reason.
    ASSERT_GE(map_, 0);
    EXPECT_FALSE(Call("tilemap_set", {N(map_), N(10), N(0), N(0)}).real);
    EXPECT_NE(console.text.find("tilemap_set() - tile index outside tile set size\n"), std::string::npos);
    // The refused write must leave the cell at the 0 it was created with.
    EXPECT_EQ(Number("tilemap_get", {N(map_), N(0), N(0)}), 0);

    // Bit 31 is stored and read back unsigned.
    EXPECT_TRUE(Call("tilemap_set", {N(map_), N(0x80000009u), N(4), N(2)}).real);
    // 0x80000009 passes the check because masking leaves 9, yet the full word is kept. Read as a
    // signed number it would be -2147483639.
    EXPECT_EQ(Number("tilemap_get", {N(map_), N(4), N(2)}), 2147483657.0);

    // With the mask cleared every index passes and the whole word is stored.
    Call("tilemap_set_mask", {N(map_), N(0)});
    EXPECT_TRUE(Call("tilemap_set", {N(map_), N(0x1234567), N(1), N(1)}).real);
    EXPECT_EQ(Number("tilemap_get", {N(map_), N(1), N(1)}), 0x1234567);

    // Outside the map: false without a message; cells outside read -1.
    console.text.clear();
    EXPECT_FALSE(Call("tilemap_set", {N(map_), N(1), N(5), N(0)}).real);
    // This holds only because the console was emptied just before; the refusal of index 10 had
    // left its text there.
    EXPECT_EQ(console.text, "");
    EXPECT_EQ(Number("tilemap_get", {N(map_), N(-1), N(0)}), -1);
}

TEST_F(TilemapBuiltins, PixelsMapToCellsInsideTheMapOnly) {
    // The map's pixel origin is its position plus the layer's: (104, 52); cells are 16 × 8.
    Call("tilemap_set", {N(map_), N(3), N(4), N(2)});
    struct Case {
        double x, y;
        double column, row;
    };
    // For (183.9, 75.9) the offsets are 79.9 and 23.9, so 79.9 / 16 gives column 4 and 23.9 / 8
    // gives row 2, the last cell. At x = 184 the offset is 80 = 5 × 16, one column too far, and
    // both lookups answer -1 even though the row alone would be valid.
    const Case cases[] = {
        {104, 52, 0, 0},     {183.9, 75.9, 4, 2},
        {184, 60, -1, -1},  // exactly tile width × width from the origin: outside
        {103.9, 60, -1, -1}, {120, 60, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Number("tilemap_get_cell_x_at_pixel", {N(map_), N(c.x), N(c.y)}), c.column) << c.x << "," << c.y;
        EXPECT_EQ(Number("tilemap_get_cell_y_at_pixel", {N(map_), N(c.x), N(c.y)}), c.row) << c.x << "," << c.y;
    }
    // Offsets 76 and 18 fall in column 4, row 2, the cell written at the top of this test.
    EXPECT_EQ(Number("tilemap_get_at_pixel", {N(map_), N(180), N(70)}), 3);
    EXPECT_TRUE(Call("tilemap_set_at_pixel", {N(map_), N(2), N(104), N(52)}).real);
    EXPECT_EQ(Number("tilemap_get", {N(map_), N(0), N(0)}), 2);
    EXPECT_FALSE(Call("tilemap_set_at_pixel", {N(map_), N(11), N(104), N(52)}).real);
    // This text ends in "count" where the one from tilemap_set ends in "size"; the two must stay
    // different.
    EXPECT_NE(console.text.find("tilemap_set_at_pixel() - tile index outside tile set count\n"), std::string::npos);
}

TEST_F(TilemapBuiltins, ResizingKeepsTheSharedCells) {
    Call("tilemap_set", {N(map_), N(1), N(0), N(0)});
    Call("tilemap_set", {N(map_), N(2), N(0), N(2)});
    Call("tilemap_set", {N(map_), N(3), N(4), N(0)});
    // A width of 0 is raised to 1, so column 0 survives. The word at (0, 2) shows that rows are
    // carried over one by one: counted row by row it is cell 10 at width 5 but cell 2 at width 1.
    Call("tilemap_set_width", {N(map_), N(0)});
    EXPECT_EQ(Number("tilemap_get_width", {N(map_)}), 1);
    EXPECT_EQ(Number("tilemap_get", {N(map_), N(0), N(0)}), 1);
    EXPECT_EQ(Number("tilemap_get", {N(map_), N(0), N(2)}), 2);
    Call("tilemap_set_height", {N(map_), N(5)});
    // Rows 3 and 4 are new and must start at 0.
    EXPECT_EQ(Number("tilemap_get", {N(map_), N(0), N(4)}), 0);
    EXPECT_EQ(Number("tilemap_get", {N(map_), N(0), N(2)}), 2);
}

TEST_F(TilemapBuiltins, MissingMapsAndWrongCountsReportTheirTexts) {
    EXPECT_EQ(Number("tilemap_get", {N(999), N(0), N(0)}), -1);
    EXPECT_NE(console.text.find("tilemap_get() - couldn't find specified tilemap\n"), std::string::npos);
    EXPECT_EQ(Number("tilemap_get_width", {N(999)}), -1);

    Call("tile_get_index", {N(1), N(2)});
    // A wrong argument count is reported through g_LastError, not the console, and for this
    // built-in the text carries a tilemap_ prefix that its script name lacks.
    EXPECT_NE(g_LastError.find("tilemap_tile_get_index() - wrong number of arguments"), std::string::npos);
    Call("tilemap_set", {N(map_)});
    EXPECT_NE(g_LastError.find("tilemap_set() - wrong number of arguments\n"), std::string::npos);

    // Sizes from a script: negative makes an empty map, an overflowing product is refused.
    const double empty = Number("layer_tilemap_create", {N(7), N(0), N(0), N(tileset_), N(-5), N(-5)});
    ASSERT_GE(empty, 0);
    // Index 1 is valid for the tileset, so only the map's size can cause this refusal.
    EXPECT_FALSE(Call("tilemap_set", {N(empty), N(1), N(0), N(0)}).real);
    EXPECT_NE(console.text.find("tilemap_set() - tilemap is 0 by 0, not setting anything\n"), std::string::npos);
    // Each side fits in 32 bits, but the product, 4900000000, does not.
    EXPECT_EQ(Number("layer_tilemap_create", {N(7), N(0), N(0), N(tileset_), N(70000), N(70000)}), -1);

    // A map made at run time has no name, so the layer's name finds none.
    ScriptValue name;
    ScriptValue_SetString(&name, "Ground");
    EXPECT_EQ(Number("layer_tilemap_get_id", {name}), -1);
    ScriptValue_Free(&name);
}

}  // namespace
