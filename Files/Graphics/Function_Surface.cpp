/*
 * Lets scripts create, resize, free, target, read, save and copy surfaces by integer id. Most
 * handlers fetch their arguments, call the matching Surface_ function and turn its answer into a
 * script number. Pixel reads, saves and copies first pass through Existing, which reports a
 * missing surface and lets the script go on. Reads and saves then go from surface id to texture id
 * to device texture and get back a pixel buffer that must be freed here. Shared state lies in
 * g_Surfaces and g_SurfaceDepthEnabled, and the handlers are published through two tables.
 */
#include "Files/Graphics/Function_Surface.h"

#include <cstdint>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Debug/DebugMessages.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Image/Image.h"
#include "Platform/MemoryManager.h"

namespace {

// Limit per side for surface_resize only: 8192 is accepted, 8193 refused. Creation does not use
// it; its message quotes the device's own limit.
constexpr int kMaxSurfaceSize = 8192;
constexpr const char* kMissingSurface = "Trying to use non-existing surface.";

// True when the surface exists; otherwise reports it (not fatal).
bool Existing(int id) {
    // The quiet path; callers may use the id for reads straight after a true result.
    if (Surface_Exists(id)) return true;
    Error_Report(kMissingSurface, false);
    return false;
}

// Common path of surface_create and surface_create_special. The format matters only when special
// is true, so the 0 passed by F_SurfaceCreate is never used. A negative id means failure: the
// cause goes to the console and the id is still returned, so the script can test it.
int CreateChecked(int width, int height, int format, bool special) {
    if (width == 0 || height == 0) Error_Fatal("Can't create a surface with either a width or height of 0");
    const int id = special ? Surface_CreateSpecial(width, height, -1, format) : Surface_Create(width, height, -1);
    if (id < 0) {
        const int largest = GR_D3D_GetMaxTextureSize();
        // Picks the wording of the message. With a device limit of 8192, a failed 10000 x 512
        // gives the text about the size of each side, while a failed 512 x 512 is put down to
        // memory.
        const bool fits = width >= 1 && height >= 1 && width <= largest && height <= largest;
        const std::string why = fits ? "the graphics device has no memory for it"
                                     : "each side must be from 1 to " + std::to_string(largest);
        ReleaseConsole->Output("surface_create: a surface of %d x %d cannot be made (%s)\n", width, height,
                               why.c_str());
    }
    return id;
}

// The colour word of one pixel of a surface; 0 when nothing could be read.
uint32_t ReadPixel(int id, int x, int y) {
    // Reads a 1 x 1 block, so the buffer holds the four bytes of a single pixel.
    uint8_t* pixel = GR_D3D_ReadTexturePixels(GR_Texture_Get(Surface_GetTexture(id)), x, y, 1, 1);
    if (!pixel) return 0;
    // Puts the first byte lowest: bytes 10, 20, 30, FF in hex become 0xFF302010. Each byte is
    // widened before the shift, so the top one cannot run into a sign bit.
    uint32_t value = static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8 |
                     static_cast<uint32_t>(pixel[2]) << 16 | static_cast<uint32_t>(pixel[3]) << 24;
    // The buffer belongs to the caller of the read, so it is released once its bytes are packed.
    Mem_Free(pixel);
    return value;
}

// Writes one rectangle of a surface as a PNG file. When the pixels cannot be read, no file is
// written and nothing is reported. The rectangle is passed on as given, without clipping here.
void SaveRect(int id, const char* name, int x, int y, int width, int height) {
    uint8_t* pixels = GR_D3D_ReadTexturePixels(GR_Texture_Get(Surface_GetTexture(id)), x, y, width, height);
    if (!pixels) return;
    write_png_file(name, pixels, width, height);
    Mem_Free(pixels);
}

}  // namespace

// ---- surfaces ----------------------------------------------------------------------------------

void F_SurfaceCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int width = VLGetInt32(args, 0), height = VLGetInt32(args, 1);
    const int id = CreateChecked(width, height, 0, false);
    // The message is sent after the attempt whatever its outcome, so a negative id in it marks a
    // failed creation.
    if (Debug_GameMessagesWanted()) Debug_AddMessagef(4, "Create %ix%i surface (id %i)", width, height, id);
    Result_SetReal(result, id);
}

void F_SurfaceCreateSpecial(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int width = VLGetInt32(args, 0), height = VLGetInt32(args, 1);
    const int id = CreateChecked(width, height, VLGetInt32(args, 2), true);
    if (Debug_GameMessagesWanted()) Debug_AddMessagef(4, "Create %ix%i surface (id %i)", width, height, id);
    Result_SetReal(result, id);
}

void F_SurfaceCreateExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The name stays callable but its arguments are not read; scripts get a non-fatal report and
    // -1, which can be tested like a failed creation.
    Error_Report("surface_create_ext() not supported", false);
    Result_SetReal(result, -1);
}

void F_SurfaceFree(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = VLGetInt32(args, 0);
    // Negative ids, such as the one a failed creation returns, are ignored without a message.
    if (id < 0) return;
    // A surface still on the target stack is refused, because freeing it would leave the stack
    // naming a surface that is gone. The script must reset the target first.
    if (Surface_IsOnStack(id)) {
        Error_Show(
            "Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
            "surface stack.",
            false);
        return;
    }
    Surface_Free(id, false);
    if (Debug_GameMessagesWanted()) Debug_AddMessagef(4, "Free surface (id %i)", id);
}

void F_SurfaceExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Surface_Exists(VLGetInt32(args, 0)) ? 1 : 0);
}

void F_SurfaceGetWidth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // There is no Existing check here, so the answer for a missing id is whatever Surface_GetWidth
    // returns.
    Result_SetReal(result, Surface_GetWidth(VLGetInt32(args, 0)));
}

void F_SurfaceGetHeight(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Surface_GetHeight(VLGetInt32(args, 0)));
}

void F_SurfaceGetTexture(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const intptr_t texture = Surface_GetTexture(VLGetInt32(args, 0));
    // The texture value is returned as a pointer value and not as a real, unlike the other queries
    // here.
    result = ScriptValue::Ptr(reinterpret_cast<void*>(texture));
}

void F_SurfaceSetTarget(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The plain form is the extended one with target slot 0; both return 1 or 0 for success or
    // failure.
    Result_SetReal(result, Surface_SetTargetExt(0, VLGetInt32(args, 0)) ? 1 : 0);
}

void F_SurfaceSetTargetExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Surface_SetTargetExt(VLGetInt32(args, 0), VLGetInt32(args, 1)) ? 1 : 0);
}

void F_SurfaceResetTarget(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Surface_ResetScriptTarget() ? 1 : 0);
}

void F_SurfaceGetTarget(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, Surface_GetTarget());
}

void F_SurfaceGetTargetExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Surface_GetTargetExt(VLGetInt32(args, 0)));
}

void F_SurfaceResize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = VLGetInt32(args, 0), width = VLGetInt32(args, 1), height = VLGetInt32(args, 2);
    // Sizes are checked before the id, so a bad size is reported even when the surface does not
    // exist either.
    if (width < 1 || height < 1 || width > kMaxSurfaceSize || height > kMaxSurfaceSize) {
        Error_Report("Invalid surface dimensions", false);
        return;
    }
    // The application surface is not resized on the spot: the new size and a flag are stored for
    // later, and 1 is returned at once. Until the request is carried out, its size queries may
    // still give the old values. A second call before then replaces the stored size.
    if (id == g_Surfaces.applicationSurface) {
        g_Surfaces.pendingWidth = width;
        g_Surfaces.pendingHeight = height;
        g_Surfaces.pendingResize = true;
        Result_SetReal(result, 1);
        return;
    }
    if (!Surface_Exists(id)) {
        Error_Report("Surface does not exist", false);
        return;
    }
    // The result becomes 1 only if the resize worked.
    if (Surface_Resize(id, width, height)) {
        Result_SetReal(result, 1);
        if (Debug_GameMessagesWanted()) Debug_AddMessagef(4, "Resize surface to %ix%i (id %i)", width, height, id);
    }
}

void F_SurfaceDepthDisable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The script speaks of disabling while the global holds enabled, so the value is inverted here
    // and again in F_SurfaceGetDepthDisable.
    g_SurfaceDepthEnabled = !VLGetBool(args, 0);
}

void F_SurfaceGetDepthDisable(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, g_SurfaceDepthEnabled ? 0 : 1);
}

void F_SurfaceGetPixelExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = VLGetInt32(args, 0);
    // Keeps all four bytes, so the highest one is part of the number. A missing surface gives 0,
    // which a pixel of all zero bytes gives too.
    Result_SetReal(result, Existing(id) ? ReadPixel(id, VLGetInt32(args, 1), VLGetInt32(args, 2)) : 0);
}

void F_SurfaceGetPixel(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = VLGetInt32(args, 0);
    // The mask drops the highest byte: 0xFF302010 from ReadPixel becomes 0x302010.
    Result_SetReal(result, Existing(id) ? ReadPixel(id, VLGetInt32(args, 1), VLGetInt32(args, 2)) & 0xFFFFFFu : 0);
}

void F_SurfaceSave(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = VLGetInt32(args, 0);
    if (!Existing(id)) return;
    // Saves the whole surface by using its current width and height as the rectangle; the
    // existence check above must come first, as the size is asked by id.
    SaveRect(id, VLGetString(args, 1), 0, 0, Surface_GetWidth(id), Surface_GetHeight(id));
}

void F_SurfaceSavePart(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int id = VLGetInt32(args, 0);
    if (!Existing(id)) return;
    // Script order is id, file name, left, top, width, height.
    SaveRect(id, VLGetString(args, 1), VLGetInt32(args, 2), VLGetInt32(args, 3), VLGetInt32(args, 4),
             VLGetInt32(args, 5));
}

void F_SurfaceCopy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int destination = VLGetInt32(args, 0), source = VLGetInt32(args, 3);
    // The test stops at the first missing surface, so a call with two bad ids reports once.
    if (!Existing(destination) || !Existing(source)) return;
    // The destination position comes from arguments 1 and 2, before the source id at 3. The source
    // rectangle is the full surface, starting at 0, 0.
    Surface_Copy(destination, VLGetInt32(args, 1), VLGetInt32(args, 2), source, 0, 0, Surface_GetWidth(source),
                 Surface_GetHeight(source));
}

void F_SurfaceCopyPart(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int destination = VLGetInt32(args, 0), source = VLGetInt32(args, 3);
    if (!Existing(destination) || !Existing(source)) return;
    // The same call as in F_SurfaceCopy, but the source rectangle comes from arguments 4 to 7 as
    // left, top, width and height, and is not clipped here.
    Surface_Copy(destination, VLGetInt32(args, 1), VLGetInt32(args, 2), source, VLGetInt32(args, 4),
                 VLGetInt32(args, 5), VLGetInt32(args, 6), VLGetInt32(args, 7));
}

constexpr BuiltinRow kSurfaceBuiltins[] = {
    {"surface_create", F_SurfaceCreate, 2},
    {"surface_create_ext", F_SurfaceCreateExt, 3},
    {"surface_create_special", F_SurfaceCreateSpecial, 3},
    {"surface_resize", F_SurfaceResize, 3},
    {"surface_free", F_SurfaceFree, 1},
    {"surface_exists", F_SurfaceExists, 1},
    {"surface_get_width", F_SurfaceGetWidth, 1},
    {"surface_get_height", F_SurfaceGetHeight, 1},
    {"surface_get_texture", F_SurfaceGetTexture, 1},
    {"surface_get_target", F_SurfaceGetTarget, 0},
    {"surface_set_target", F_SurfaceSetTarget, 1},
    {"surface_get_target_ext", F_SurfaceGetTargetExt, 1},
    {"surface_set_target_ext", F_SurfaceSetTargetExt, 2},
    {"surface_reset_target", F_SurfaceResetTarget, 0},
    {"surface_depth_disable", F_SurfaceDepthDisable, 1},
    {"surface_get_depth_disable", F_SurfaceGetDepthDisable, 0},
};
const BuiltinTable Surface_Builtins = kSurfaceBuiltins;

// Pixels and copies follow the surface drawing names in the group.
constexpr BuiltinRow kSurfacePixelBuiltins[] = {
    {"surface_save", F_SurfaceSave, 2},         {"surface_save_part", F_SurfaceSavePart, 6},
    {"surface_getpixel", F_SurfaceGetPixel, 3}, {"surface_getpixel_ext", F_SurfaceGetPixelExt, 3},
    {"surface_copy", F_SurfaceCopy, 4},         {"surface_copy_part", F_SurfaceCopyPart, 8},
};
const BuiltinTable Surface_PixelBuiltins = kSurfacePixelBuiltins;
