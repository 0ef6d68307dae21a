// Saving the screen as PNG files into the save area and reading single pixels back from it.
#include "Files/Graphics/Function_ScreenSave.h"

#include <algorithm>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/ScreenSave.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/Graphics_API/Device/Graphics_FunctionsM.h"
#include "Files/Image/Image.h"
#include "Platform/MemoryManager.h"

namespace {

// Reads the rectangle of the screen and writes it, fully opaque, as a PNG into the save area.
void SaveScreenRect(const char* name, int x, int y, int width, int height) {
    int w = width, h = height;
    uint8_t* pixels = GR_D3D_ReadScreenPixels(g_GRState.screenWidth, g_GRState.screenHeight, x, y, &w, &h);
    // Without pixels no file is written, and the script is not told.
    if (!pixels) return;
    Image_ForceOpaque(pixels, width, height);
    write_png_file(name, pixels, width, height);
    // The pixel block belongs to this function once it is returned, so it is freed here after the
    // file is written.
    Mem_Free(pixels);
}

// Maps a room position to view pixels first, since scripts pass room coordinates and GR_GetPixel
// takes screen ones.
uint32_t PixelAt(const ScriptValue* args) {
    int x, y;
    Window_RoomToView(0, VLGetFloat(args, 0), VLGetFloat(args, 1), &x, &y);
    return GR_GetPixel(x, y);
}

}  // namespace

void F_ScreenSave(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int left, top, right, bottom;
    Display_GetViewportRect(&left, &top, &right, &bottom);
    // An empty viewport saves nothing.
    if (right - left < 1 || bottom - top < 1) return;
    SaveScreenRect(VLGetString(args, 0), left, top, right - left, bottom - top);
}

void F_ScreenSavePart(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    int x = VLGetInt32(args, 1), y = VLGetInt32(args, 2), w = VLGetInt32(args, 3), h = VLGetInt32(args, 4);
    // Cuts off the part left of the window: x -10 with width 100 becomes x 0 with width 90. The
    // width must be reduced before x is set to 0.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    // With a client width of 640, x 600 and width 100 leave 40. An x beyond the edge gives a
    // negative width, which the test below rejects.
    w = std::min(w, Window_GetClientWidth() - x);
    h = std::min(h, Window_GetClientHeight() - y);
    if (w > 0 && h > 0) SaveScreenRect(VLGetString(args, 0), x, y, w, h);
}

void F_DrawGetPixelExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The value is unsigned, so a set top byte does not make the result negative.
    result = ScriptValue::Real(PixelAt(args));
}

void F_DrawGetPixel(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Drops the top byte: 0xFF112233 becomes 0x112233.
    result = ScriptValue::Real(PixelAt(args) & 0xFFFFFFu);
}

constexpr BuiltinRow kScreenSaveBuiltins[] = {
    {"screen_save", F_ScreenSave, 1},
    {"screen_save_part", F_ScreenSavePart, 5},
    {"draw_getpixel", F_DrawGetPixel, 2},
    {"draw_getpixel_ext", F_DrawGetPixelExt, 2},
};
const BuiltinTable ScreenSave_Builtins = kScreenSaveBuiltins;
