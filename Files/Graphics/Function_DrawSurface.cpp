/*
 * Lets scripts draw a surface by forwarding their arguments, in order, to the Surface_ drawing
 * functions. Most entry points first pass argument 0 through a shared existence check and stop on
 * -1; the part forms hand the id on unchecked. The plain forms fill what the script doesn't give
 * with white and the current draw alpha, while the Ext and general forms read colour and alpha
 * from the arguments. The tiled forms also ask the room hook for the area to cover.
 */
#include "Files/Graphics/Function_DrawSurface.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/WindowMapping.h"

namespace {

// The 24 low bits set; passed as the colour by the forms that take no colour argument.
constexpr uint32_t kWhite = 0xFFFFFFu;

float F(const ScriptValue* args, int i) { return VLGetFloat(args, i); }
// The cast keeps the bit pattern, so a script value of -1 arrives as 0xFFFFFFFF.
uint32_t Colour(const ScriptValue* args, int i) { return static_cast<uint32_t>(VLGetInt32(args, i)); }

// The surface of argument 0, or -1 after reporting that it does not exist.
int ExistingSurface(const ScriptValue* args) {
    // Callers treat a negative result as "stop", so a valid id must be zero or above.
    const int id = VLGetInt32(args, 0);
    if (Surface_Exists(id)) return id;
    Error_Report("Trying to use non-existing surface.", false);
    return -1;
}

// Yields 0 by 0 both when no hook is installed and when the hook returns false. The room fields
// are read only after a true return, because nothing sets them here before the call.
void RoomArea(float* width, float* height) {
    RoomMappingInfo room;
    const bool hasRoom = g_MappingRoomHook && g_MappingRoomHook(&room);
    *width = hasRoom ? static_cast<float>(room.width) : 0.0f;
    *height = hasRoom ? static_cast<float>(room.height) : 0.0f;
}

}  // namespace

void F_DrawSurface(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = ExistingSurface(args);
    if (id >= 0) Surface_Draw(id, F(args, 1), F(args, 2));
}

void F_DrawSurfaceExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = ExistingSurface(args);
    if (id >= 0)
        Surface_DrawExt(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), Colour(args, 6), F(args, 7));
}

void F_DrawSurfaceStretched(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = ExistingSurface(args);
    if (id >= 0) Surface_DrawStretched(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), kWhite, Draw_GetAlpha());
}

void F_DrawSurfaceStretchedExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = ExistingSurface(args);
    if (id >= 0) Surface_DrawStretched(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), Colour(args, 5), F(args, 6));
}

// The part forms leave the missing-surface report to Surface_DrawPart.
void F_DrawSurfacePart(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Testing the id here as well would report a missing surface twice. The two 1.0f values stand
    // where the Ext form passes arguments 7 and 8.
    Surface_DrawPart(VLGetInt32(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), 1.0f,
                     1.0f, kWhite, Draw_GetAlpha());
}

void F_DrawSurfacePartExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Surface_DrawPart(VLGetInt32(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                     F(args, 7), F(args, 8), Colour(args, 9), F(args, 10));
}

void F_DrawSurfaceGeneral(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = ExistingSurface(args);
    if (id < 0) return;
    // Arguments 10 to 13 are four separate colours, and the single alpha follows them at index 14.
    Surface_DrawGeneral(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                        F(args, 8), F(args, 9), Colour(args, 10), Colour(args, 11), Colour(args, 12), Colour(args, 13),
                        F(args, 14));
}

void F_DrawSurfaceTiled(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = ExistingSurface(args);
    if (id < 0) return;
    float width, height;
    RoomArea(&width, &height);
    // The area runs from 0,0 to the room size, so without a room its width and height are both
    // zero.
    Surface_DrawTiled(id, F(args, 1), F(args, 2), 1.0f, 1.0f, true, true, 0.0f, 0.0f, width, height, kWhite,
                      Draw_GetAlpha());
}

void F_DrawSurfaceTiledExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = ExistingSurface(args);
    if (id < 0) return;
    float width, height;
    RoomArea(&width, &height);
    Surface_DrawTiled(id, F(args, 1), F(args, 2), F(args, 3), F(args, 4), true, true, 0.0f, 0.0f, width, height,
                      Colour(args, 5), F(args, 6));
}

// The number is the argument count, one more than the highest index the function reads:
// F_DrawSurfaceGeneral reads up to args[14], so 15. The functions ignore argc, so a row must
// change together with its function.
constexpr BuiltinRow kDrawSurfaceBuiltins[] = {
    {"draw_surface", F_DrawSurface, 3},
    {"draw_surface_ext", F_DrawSurfaceExt, 8},
    {"draw_surface_stretched", F_DrawSurfaceStretched, 5},
    {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7},
    {"draw_surface_part", F_DrawSurfacePart, 7},
    {"draw_surface_part_ext", F_DrawSurfacePartExt, 11},
    {"draw_surface_general", F_DrawSurfaceGeneral, 15},
    {"draw_surface_tiled", F_DrawSurfaceTiled, 3},
    {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7},
};
// A const at namespace scope is local to its source file by default; the extern declaration in the
// included header is what lets other files link to it.
const BuiltinTable DrawSurface_Builtins = kDrawSurfaceBuiltins;
