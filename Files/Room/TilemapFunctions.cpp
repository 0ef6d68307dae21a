// Script built-ins on tilemaps and tile words, and draw_tilemap / draw_tile. Tilemaps are named by
// their element id in the target room; layers by id or, given a string, by name.

#include "Files/Room/TilemapFunctions.h"

#include <algorithm>
#include <string>

#include "Files/Background/Background.h"
#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/Code_Function.h"
#include "Files/Object/Instance.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Tilemap.h"
#include "Files/Support/Support_Various.h"

namespace {

// A tilemap larger than this many cells is refused (a script size that would overflow).
constexpr int64_t kLargestTilemapCells = int64_t{1} << 26;

// Going through double keeps a word with its top bit set positive: 0x80000000 comes out as
// 2147483648, where Word below would give -2147483648.
void Unsigned(ScriptValue& result, uint32_t value) { result = ScriptValue::Real(static_cast<double>(value)); }

// The argument count check: false (after reporting) on a mismatch.
bool CountIs(int argc, int wanted, const char* text) {
    if (argc == wanted) return true;
    Error_Show(text, false);
    return false;
}

void Console(const char* text) { ReleaseConsole->Output("%s", text); }

// The argument's type picks the lookup, so the string "3" is searched for as a layer name and the
// number 3 as an id. Callers handle a null result themselves.
CLayer* LayerArg(CRoom* room, ScriptValue* args, int i) {
    if (args[i].IsString()) return Layer_FindByName(room, VLGetString(args, i));
    return Layer_FindById(room, VLGetInt32(args, i));
}

// Null covers both an id that finds no element and one that finds an element of another kind; the
// kind check is what makes the downcast valid. The optional layer pointer is handed on to
// Layer_FindElement, for callers that need the layer's offset as well.
CLayerTilemapElement* TilemapArg(ScriptValue* args, int i, CLayer** layer = nullptr) {
    CLayerElement* element = Layer_FindElement(Layer_GetTargetRoom(), VLGetInt32(args, i), layer);
    return element && element->kind == LAYER_ELEMENT_TILEMAP ? static_cast<CLayerTilemapElement*>(element) : nullptr;
}

// A bit counts only when it is set in both masks: a map mask of 0xFF and a global mask of 0x0F
// leave 0x0F. In these built-ins the result only takes part in the tile index checks and never
// alters a stored word.
uint32_t Masks(const CLayerTilemapElement& map) { return map.mask & g_Layers.tilemapGlobalMask; }

// Cells lie row after row: in a map 10 wide, column 3 of row 2 is cell 2 * 10 + 3 = 23. Nothing is
// checked here, so callers must first make sure that cells is not null and that x and y are inside
// the map. The cast comes before the multiplication so that the product is formed in size_t.
uint32_t& Cell(CLayerTilemapElement& map, int32_t x, int32_t y) {
    return map.cells[static_cast<size_t>(y) * map.width + x];
}

// --- layers ---------------------------------------------------------------------------------

void F_LayerTilemapCreate(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Setting the failure result first lets each early return below leave without touching it.
    Result_SetReal(result, -1);
    if (!CountIs(argc, 6, "layer_tilemap_create() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        Console("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    // Negative sizes make an empty map; a size whose cell count would overflow is refused.
    const int32_t width = std::max(VLGetInt32(args, 4), 0), height = std::max(VLGetInt32(args, 5), 0);
    // Widening before multiplying matters: 65536 by 65536 is 2^32, which does not fit in 32 bits.
    // A map of exactly 2^26 cells, such as 8192 by 8192, is still accepted.
    if (int64_t{width} * height > kLargestTilemapCells) {
        Console("layer_tilemap_create() - tilemap too large\n");
        return;
    }
    // The element is taken only after the last check, so a refused call has none to give back.
    auto* map = static_cast<CLayerTilemapElement*>(LayerElement_Take(LAYER_ELEMENT_TILEMAP));
    // Script order is layer, x, y, tileset, width, height, so the tileset is argument 3. It is
    // stored without a lookup; the built-ins that need the tileset look it up when they run.
    map->tileset = VLGetInt32(args, 3);
    map->x = VLGetFloat(args, 1);
    map->y = VLGetFloat(args, 2);
    map->width = width;
    map->height = height;
    // The trailing parentheses zero the cells, and word 0 draws nothing, so a new map starts out
    // blank. If either size is 0 there is no array at all, and the other built-ins test cells for
    // null before they index it.
    map->cells = width > 0 && height > 0 ? new uint32_t[static_cast<size_t>(width) * height]() : nullptr;
    // The target room need not be the one that is running, so the last argument tells
    // Layer_AddElement whether it is.
    Result_SetReal(result, Layer_AddElement(room, layer, map, room == Room_Current()));
}

void F_LayerTilemapDestroy(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (!CountIs(argc, 1, "layer_tilemap_destroy() - wrong number of arguments")) return;
    // The result stays -1 whether or not an element was removed, so scripts cannot read success
    // from it.
    Layer_RemoveElement(Layer_GetTargetRoom(), VLGetInt32(args, 0), true, false);
}

void F_LayerTilemapExists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Failure is 0 here, not the usual -1, because the answer is a yes or no.
    Result_SetReal(result, 0);
    if (!CountIs(argc, 2, "layer_tilemap_exists() - wrong number of arguments")) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        Console("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    // Only the given layer is searched: a tilemap on another layer gives 0, and so does an element
    // of another kind on this one.
    const CLayerElement* element = Layer_FindElementInLayer(layer, VLGetInt32(args, 1));
    Result_SetReal(result, element && element->kind == LAYER_ELEMENT_TILEMAP ? 1 : 0);
}

void F_LayerTilemapGetId(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (!CountIs(argc, 1, "layer_tilemap_get_id() - wrong number of arguments")) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        Console("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // The search below compares element names with the layer's own name, so a layer without a name
    // has nothing to match and the result stays -1.
    if (!layer->Name()) return;
    // The wanted tilemap is the element that carries its layer's name, ignoring ASCII case. The
    // first element with that name settles the answer: if it is not a tilemap the result stays -1,
    // even when a tilemap of the same name follows.
    for (const CLayerElement* element = layer->elements.first; element; element = element->next) {
        if (element->name && Text_CompareAsciiNoCase(element->name, layer->Name()) == 0) {
            if (element->kind == LAYER_ELEMENT_TILEMAP) Result_SetReal(result, element->id);
            return;
        }
    }
}

// --- cells ------------------------------------------------------------------------------------

void F_TilemapGet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A stored word is returned as a non-negative number, so -1 cannot be mistaken for a cell's
    // contents.
    Result_SetReal(result, -1);
    if (!CountIs(argc, 3, "tilemap_get() - wrong number of arguments")) return;
    CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) return Console("tilemap_get() - couldn't find specified tilemap\n");
    // A map created with a width or height of 0 has null cells too and ends up here.
    if (!map->cells) return Error_Show("tilemap_get() - tilemap element corrupted", false);
    const int32_t x = VLGetInt32(args, 1), y = VLGetInt32(args, 2);
    // Cells outside the map give -1 without a message.
    if (x < 0 || y < 0 || x >= map->width || y >= map->height) return;
    Unsigned(result, Cell(*map, x, y));
}

void F_TilemapSet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The setters of single cells answer true or false instead of a number; true means that the
    // word was stored.
    result = ScriptValue::Bool(false);
    if (!CountIs(argc, 4, "tilemap_set() - wrong number of arguments\n")) return;
    CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) return Console("tilemap_set() - couldn't find specified tilemap\n");
    if (!map->cells) return Console("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
    const uint32_t word = VLGetUint32(args, 1);
    const int32_t x = VLGetInt32(args, 2), y = VLGetInt32(args, 3);
    if (x < 0 || y < 0 || x >= map->width || y >= map->height) return;
    const CBackground* tileset = Background_Data(map->tileset);
    // The index is checked as it looks after masking. With a tile count of 3, index 5 is refused
    // under full masks, but passes if the masks clear bit 2, since 5 then becomes 1. Without a
    // tileset there is no count to compare with, and the word is stored unchecked.
    if (tileset && static_cast<int64_t>(word & Masks(*map) & kTileIndexMask) >= tileset->tileCount) {
        return Console("tilemap_set() - tile index outside tile set size\n");
    }
    // The word is stored whole, including bits that the masks hide, so a later change of mask can
    // bring them back.
    Cell(*map, x, y) = word;
    result = ScriptValue::Bool(true);
}

// The tilemap, its layer and tileset for the pixel lookups; reports with the built-in's own texts.
struct PixelLookup {
    // All three are set, and the map has cells, once FindForPixel has returned true. CellAt and
    // its callers rely on that and check nothing again.
    CLayerTilemapElement* map = nullptr;
    CLayer* layer = nullptr;
    CBackground* tileset = nullptr;
};

// The newlines flag only affects the two Error_Show texts, because the built-ins sharing this
// helper end theirs differently. The console message has its newline either way.
bool FindForPixel(ScriptValue* args, const std::string& name, bool newlines, PixelLookup* out) {
    // The layer is fetched in the same search because the map's position is relative to it.
    out->map = TilemapArg(args, 0, &out->layer);
    if (!out->map || !out->layer) {
        Console((name + "() - couldn't find specified tilemap\n").c_str());
        return false;
    }
    const char* end = newlines ? "\n" : "";
    if (!out->map->cells) {
        Error_Show((name + "() - tilemap element corrupted" + end).c_str(), false);
        return false;
    }
    out->tileset = Background_Data(out->map->tileset);
    if (!out->tileset) {
        Error_Show((name + "() - could not find tileset for this map" + end).c_str(), false);
        return false;
    }
    return true;
}

// The map's origin is its own offset plus the layer's: a layer at x 100 holding a map at x 8 puts
// column 0 at pixel 108. False means that no cell was found, for instance because the tileset's
// tile sizes are 0, and x and y must not be used then.
bool CellAt(const PixelLookup& l, float px, float py, int32_t* x, int32_t* y) {
    return Tilemap_CellAtPixel(*l.map, *l.tileset, l.map->x + l.layer->x, l.map->y + l.layer->y, px, py, x, y);
}

// Names what a pixel lookup should return, so that three built-ins can share one body.
enum class PixelQuery { Word, Column, Row };

// Each instance is a plain built-in function that can stand in the table, with the query fixed at
// compile time.
template <PixelQuery query>
void F_TilemapPixelQuery(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = query == PixelQuery::Word     ? "tilemap_get_at_pixel"
                       : query == PixelQuery::Column ? "tilemap_get_cell_x_at_pixel"
                                                     : "tilemap_get_cell_y_at_pixel";
    Result_SetReal(result, -1);
    // The temporary string lives until the end of the whole condition, so the pointer from c_str()
    // stays valid during the call.
    if (!CountIs(argc, 3, (std::string(name) + "() - wrong number of arguments").c_str())) return;
    PixelLookup lookup;
    int32_t x = 0, y = 0;
    // The order matters: CellAt dereferences what FindForPixel fills in, and the short circuit
    // keeps it from running after a failed lookup. A pixel outside the map leaves -1 without a
    // message.
    if (!FindForPixel(args, name, false, &lookup) || !CellAt(lookup, VLGetFloat(args, 1), VLGetFloat(args, 2), &x, &y))
        return;
    // Exactly one of these three tests holds in a given instance. The word goes through Unsigned
    // so that its top bit does not turn the result negative.
    if (query == PixelQuery::Word) Unsigned(result, Cell(*lookup.map, x, y));
    if (query == PixelQuery::Column) Result_SetReal(result, x);
    if (query == PixelQuery::Row) Result_SetReal(result, y);
}

void F_TilemapSetAtPixel(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result = ScriptValue::Bool(false);
    if (!CountIs(argc, 4, "tilemap_set_at_pixel() - wrong number of arguments")) return;
    PixelLookup lookup;
    if (!FindForPixel(args, "tilemap_set_at_pixel", true, &lookup)) return;
    int32_t x = 0, y = 0;
    // The pixel is in arguments 2 and 3 because the word comes first, as in tilemap_set.
    if (!CellAt(lookup, VLGetFloat(args, 2), VLGetFloat(args, 3), &x, &y)) return;
    const uint32_t word = VLGetUint32(args, 1);
    // FindForPixel has already insisted on a tileset, so this check runs each time, unlike the one
    // in tilemap_set, which is skipped when there is no tileset.
    if (static_cast<int64_t>(word & Masks(*lookup.map) & kTileIndexMask) >= lookup.tileset->tileCount) {
        return Console("tilemap_set_at_pixel() - tile index outside tile set count\n");
    }
    Cell(*lookup.map, x, y) = word;
    result = ScriptValue::Bool(true);
}

void F_TilemapClear(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The result is -1 on success as well; an unknown tilemap is ignored without a message.
    Result_SetReal(result, -1);
    if (!CountIs(argc, 2, "tilemap_clear() - wrong number of arguments")) return;
    CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) return;
    if (!map->cells) return Error_Show("tilemap_clear() - tilemap element corrupted", false);
    // The cast keeps the bits of a negative argument: -1 fills the map with 0xFFFFFFFF.
    const auto word = static_cast<uint32_t>(VLGetInt32(args, 1));
    std::fill(map->cells, map->cells + static_cast<size_t>(map->width) * map->height, word);
}

// --- fields -----------------------------------------------------------------------------------

template <void (*Set)(CLayerTilemapElement&, ScriptValue*)>
void Setter(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args, const char* text) {
    // Set is a template argument but the message is an ordinary parameter, which gives this
    // function one parameter too many for the table; the small wrappers below supply the text and
    // have the right signature. The result is -1 even when the field was set.
    Result_SetReal(result, -1);
    if (!CountIs(argc, 2, text)) return;
    // An id that names no tilemap is ignored silently. Set receives the whole argument array and
    // reads the new value from argument 1.
    if (CLayerTilemapElement* map = TilemapArg(args, 0)) Set(*map, args);
}

void SetTileset(CLayerTilemapElement& m, ScriptValue* a) { m.tileset = VLGetInt32(a, 1); }
void SetX(CLayerTilemapElement& m, ScriptValue* a) { m.x = VLGetFloat(a, 1); }
void SetY(CLayerTilemapElement& m, ScriptValue* a) { m.y = VLGetFloat(a, 1); }
// A cell's place in the array depends on the width, so assigning the field alone would shift every
// row after the first. Both size setters therefore go through Tilemap_Resize and pass the other
// dimension unchanged.
void SetWidth(CLayerTilemapElement& m, ScriptValue* a) { Tilemap_Resize(&m, VLGetInt32(a, 1), m.height); }
void SetHeight(CLayerTilemapElement& m, ScriptValue* a) { Tilemap_Resize(&m, m.width, VLGetInt32(a, 1)); }

void F_TilemapTileset(ScriptValue& r, CInstance* s, CInstance* o, int c, ScriptValue* a) {
    Setter<SetTileset>(r, s, o, c, a, "tilemap_tileset() - wrong number of arguments");
}
void F_TilemapX(ScriptValue& r, CInstance* s, CInstance* o, int c, ScriptValue* a) {
    Setter<SetX>(r, s, o, c, a, "tilemap_x() - wrong number of arguments");
}
void F_TilemapY(ScriptValue& r, CInstance* s, CInstance* o, int c, ScriptValue* a) {
    Setter<SetY>(r, s, o, c, a, "tilemap_y() - wrong number of arguments");
}
void F_TilemapSetWidth(ScriptValue& r, CInstance* s, CInstance* o, int c, ScriptValue* a) {
    Setter<SetWidth>(r, s, o, c, a, "tilemap_set_width() - wrong number of arguments");
}
void F_TilemapSetHeight(ScriptValue& r, CInstance* s, CInstance* o, int c, ScriptValue* a) {
    Setter<SetHeight>(r, s, o, c, a, "tilemap_set_height() - wrong number of arguments");
}

// These readers all return double, whatever the field's own type, so that they fit the one
// function pointer type that Getter takes.
double Tileset(const CLayerTilemapElement& m) { return m.tileset; }
double Width(const CLayerTilemapElement& m) { return m.width; }
double Height(const CLayerTilemapElement& m) { return m.height; }
double X(const CLayerTilemapElement& m) { return m.x; }
double Y(const CLayerTilemapElement& m) { return m.y; }
double Mask(const CLayerTilemapElement& m) { return m.mask; }

// Both the reader and the name are template arguments, so an instance has the plain built-in
// signature and needs no wrapper, unlike Setter. The name is used only for the argument count
// message.
template <double (*Field)(const CLayerTilemapElement&), const char* Name>
void Getter(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (!CountIs(argc, 1, (std::string(Name) + "() - wrong number of arguments").c_str())) return;
    // An unknown tilemap leaves -1 without a message, which a script cannot tell from a real x or
    // y of -1.
    if (const CLayerTilemapElement* map = TilemapArg(args, 0)) Result_SetReal(result, Field(*map));
}

// Named arrays are needed because a string literal cannot be a template argument.
constexpr char kGetTileset[] = "tilemap_get_tileset";
constexpr char kGetWidth[] = "tilemap_get_width";
constexpr char kGetHeight[] = "tilemap_get_height";
constexpr char kGetX[] = "tilemap_get_x";
constexpr char kGetY[] = "tilemap_get_y";
constexpr char kGetMask[] = "tilemap_get_mask";

template <bool width>
void F_TilemapGetTileSize(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const std::string name = width ? "tilemap_get_tile_width" : "tilemap_get_tile_height";
    Result_SetReal(result, -1);
    if (!CountIs(argc, 1, (name + "() - wrong number of arguments").c_str())) return;
    const CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) return;
    // Tile sizes belong to the tileset and not to the map, so the answer changes when
    // tilemap_tileset assigns another one.
    const CBackground* tileset = Background_Data(map->tileset);
    if (!tileset) return Error_Show((name + "() - could not find tileset for this map").c_str(), false);
    Result_SetReal(result, width ? tileset->tileWidth : tileset->tileHeight);
}

void F_TilemapGetFrame(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_get_frame() - wrong number of arguments")) return;
    const CLayerTilemapElement* map = TilemapArg(args, 0);
    // This message is the difference from Getter, which stays silent about an unknown tilemap.
    if (!map) return Console("tilemap_get_frame() - couldn't find specified tilemap\n");
    Result_SetReal(result, map->frame);
}

void F_TilemapSetMask(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (!CountIs(argc, 2, "tilemap_set_mask() - wrong number of arguments")) return;
    CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) return Console("tilemap_set_mask() - couldn't find specified tilemap\n");
    // Replaces the map's whole mask. Stored words are left alone, and the result is -1 on success
    // too.
    map->mask = VLGetUint32(args, 1);
}

void F_TilemapSetGlobalMask(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (!CountIs(argc, 1, "tilemap_set_global_mask() - wrong number of arguments")) return;
    // Shared by all tilemaps through g_Layers. Masks combines it with each map's own mask, so it
    // can only hide further bits and never bring back one that the map's mask clears.
    g_Layers.tilemapGlobalMask = VLGetUint32(args, 0);
}

void F_TilemapGetGlobalMask(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The argument count is ignored here. With all bits set the result is 4294967295, not -1.
    Unsigned(result, g_Layers.tilemapGlobalMask);
}

// --- drawing ----------------------------------------------------------------------------------

void F_DrawTilemap(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (!CountIs(argc, 3, "draw_tilemap() - wrong number of arguments")) return;
    CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) return Console("draw_tilemap() - couldn't find specified tilemap\n");
    if (!map->cells) return Error_Show("draw_tilemap() - tilemap element corrupted", false);
    // With no layer passed, the layer's offset plays no part and the script's x and y are handed
    // over instead. Drawing is given the room's visible area, and the calling instance's depth, or
    // 0 when there is no instance.
    Layer_DrawTilemapElement(g_RoomDraw.visible, nullptr, map, VLGetFloat(args, 1), VLGetFloat(args, 2),
                             self ? self->depth : 0.0f);
}

void F_DrawTile(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (!CountIs(argc, 5, "draw_tile() - wrong number of arguments")) return;
    CBackground* tileset = Background_Data(VLGetInt32(args, 0));
    if (!tileset) return Console("draw_tile() - couldn't find specified tilemap\n");
    const uint32_t word = VLGetUint32(args, 1);
    // No map is involved, so neither the map mask nor the global mask applies and the bare index
    // is compared. With a tile count of 3, indices 0 to 2 pass.
    if (static_cast<int64_t>(word & kTileIndexMask) >= tileset->tileCount) {
        return Console("draw_tile() - tile index outside tile set count\n");
    }
    // The frame needs no range check because Tilemap_DrawTile takes it modulo the frames per tile:
    // with two frames, 3 and -1 both draw frame 1.
    Tilemap_DrawTile(&g_RoomDraw.visible, tileset, word, VLGetInt32(args, 2), VLGetFloat(args, 3), VLGetFloat(args, 4),
                     self ? self->depth : 0.0f);
}

// --- tile words -------------------------------------------------------------------------------

uint32_t WordArg(ScriptValue* args) { return static_cast<uint32_t>(VLGetInt32(args, 0)); }
// Flags are script numbers, and the comparison is strict: 0.5 counts as off and 1 as on.
bool FlagArg(ScriptValue* args) { return VLGetReal(args, 1) > 0.5; }
// Results are signed here: a word with only its top bit set returns as -2147483648. Passed back
// in, WordArg's cast restores the same 32 bits, so words survive a chain of these calls.
void Word(ScriptValue& result, uint32_t word) { Result_SetReal(result, static_cast<int32_t>(word)); }

// One body serves mirror, flip and rotate; the flag bit and the error text are fixed for each
// instance. The script's word is passed by value, so the change is seen only in the result and
// must be stored with a call such as tilemap_set.
template <uint32_t Flag, const char* Text>
void F_TileSetFlag(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (CountIs(argc, 2, Text)) Word(result, TileWord_SetFlag(WordArg(args), Flag, FlagArg(args)));
}

template <uint32_t Flag, const char* Text>
void F_TileGetFlag(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    // Reduces the flag to 1 or 0, so scripts never see the bit's own value.
    if (CountIs(argc, 1, Text)) Result_SetReal(result, (WordArg(args) & Flag) ? 1 : 0);
}

// These are named arrays for the same reason as the getter names: they are passed as template
// arguments.
constexpr char kSetMirrorText[] = "tile_set_mirror() - wrong number of arguments";
constexpr char kSetFlipText[] = "tile_set_flip() - wrong number of arguments";
constexpr char kSetRotateText[] = "tile_set_rotate() - wrong number of arguments";
constexpr char kGetMirrorText[] = "tilemap_tile_get_mirror() - wrong number of arguments";
constexpr char kGetFlipText[] = "tilemap_tile_get_flip() - wrong number of arguments";
constexpr char kGetRotateText[] = "tilemap_tile_get_rotate() - wrong number of arguments";

void F_TileSetEmpty(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    // Only the bits in kTileKeepMask survive; the rest of the word is cleared.
    if (CountIs(argc, 1, "tile_set_empty() - wrong number of arguments")) Word(result, WordArg(args) & kTileKeepMask);
}

void F_TileSetIndex(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (!CountIs(argc, 2, "tile_set_index() - wrong number of arguments")) return;
    // A bare word does not say which tileset it is for, so there is no tile count to check against
    // here. That check comes when the word reaches tilemap_set or draw_tile.
    Word(result, TileWord_SetIndex(WordArg(args), static_cast<uint32_t>(VLGetInt32(args, 1))));
}

void F_TileGetEmpty(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (CountIs(argc, 1, "tilemap_tile_get_empty() - wrong number of arguments")) {
        // Empty means index 0 whatever the other bits say, so a word with only the mirror flag set
        // still counts as empty.
        Result_SetReal(result, TileWord_Index(WordArg(args)) == 0 ? 1 : 0);
    }
}

void F_TileGetIndex(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (CountIs(argc, 1, "tilemap_tile_get_index() - wrong number of arguments")) {
        Result_SetReal(result, TileWord_Index(WordArg(args)));
    }
}

}  // namespace

// The tilemap stretch of the layer built-ins, in two parts around the tileset queries
// (Background_TilesetBuiltins).
constexpr BuiltinRow kTilemapBuiltins[] = {
    {"layer_tilemap_get_id", F_LayerTilemapGetId, 1},
    {"layer_tilemap_exists", F_LayerTilemapExists, 2},
    {"layer_tilemap_create", F_LayerTilemapCreate, 6},
    {"layer_tilemap_destroy", F_LayerTilemapDestroy, 1},
    {"tilemap_tileset", F_TilemapTileset, 2},
    {"tilemap_x", F_TilemapX, 2},
    {"tilemap_y", F_TilemapY, 2},
    {"tilemap_set", F_TilemapSet, 4},
    {"tilemap_set_at_pixel", F_TilemapSetAtPixel, 4},
};
const BuiltinTable Tilemap_Builtins = kTilemapBuiltins;

// A row holds the name scripts call, the function and its registered argument count. For the
// template rows, the template arguments must agree with the name in the row: they choose the field
// or flag and the text of the error message, and nothing ties them to that name.
constexpr BuiltinRow kTilemapCellBuiltins[] = {
    {"tilemap_get_tileset", Getter<Tileset, kGetTileset>, 1},
    {"tilemap_get_tile_width", F_TilemapGetTileSize<true>, 1},
    {"tilemap_get_tile_height", F_TilemapGetTileSize<false>, 1},
    {"tilemap_get_width", Getter<Width, kGetWidth>, 1},
    {"tilemap_get_height", Getter<Height, kGetHeight>, 1},
    // Registered with one argument; the built-in itself wants two.
    {"tilemap_set_width", F_TilemapSetWidth, 1},
    {"tilemap_set_height", F_TilemapSetHeight, 1},
    {"tilemap_get_x", Getter<X, kGetX>, 1},
    {"tilemap_get_y", Getter<Y, kGetY>, 1},
    {"tilemap_get", F_TilemapGet, 3},
    {"tilemap_get_at_pixel", F_TilemapPixelQuery<PixelQuery::Word>, 3},
    {"tilemap_get_cell_x_at_pixel", F_TilemapPixelQuery<PixelQuery::Column>, 3},
    {"tilemap_get_cell_y_at_pixel", F_TilemapPixelQuery<PixelQuery::Row>, 3},
    {"tilemap_clear", F_TilemapClear, 2},
    {"draw_tilemap", F_DrawTilemap, 3},
    {"draw_tile", F_DrawTile, 5},
    {"tilemap_set_global_mask", F_TilemapSetGlobalMask, 1},
    {"tilemap_get_global_mask", F_TilemapGetGlobalMask, 0},
    {"tilemap_set_mask", F_TilemapSetMask, 2},
    {"tilemap_get_mask", Getter<Mask, kGetMask>, 1},
    {"tilemap_get_frame", F_TilemapGetFrame, 1},
    {"tile_set_empty", F_TileSetEmpty, 1},
    {"tile_set_index", F_TileSetIndex, 2},
    {"tile_set_flip", F_TileSetFlag<kTileFlip, kSetFlipText>, 2},
    {"tile_set_mirror", F_TileSetFlag<kTileMirror, kSetMirrorText>, 2},
    {"tile_set_rotate", F_TileSetFlag<kTileRotate, kSetRotateText>, 2},
    {"tile_get_empty", F_TileGetEmpty, 1},
    {"tile_get_index", F_TileGetIndex, 1},
    {"tile_get_flip", F_TileGetFlag<kTileFlip, kGetFlipText>, 1},
    {"tile_get_mirror", F_TileGetFlag<kTileMirror, kGetMirrorText>, 1},
    {"tile_get_rotate", F_TileGetFlag<kTileRotate, kGetRotateText>, 1},
};
const BuiltinTable Tilemap_CellBuiltins = kTilemapCellBuiltins;
