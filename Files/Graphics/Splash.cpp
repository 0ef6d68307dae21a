/*
 * Draws one image as a letterboxed quad over the window's client area and keeps its texture
 * between passes. The first pass that finds a window with a size loads the image, later passes
 * reuse it, and a negative pass frees it and resets the record, so a further pass would load
 * again. Each drawing pass sets the viewport and all three matrices itself and leaves them set.
 */
#include "Files/Graphics/Splash.h"

#include <string>

#include "Files/File/LoadSave.h"
#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Projection.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/Image/Image.h"

namespace {

// The 24 bytes are the vertex size passed to VertexBuilder_AllocVerts, so a change to the fields
// must be matched there.
struct SplashVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(SplashVertex) == 24);

struct SplashImage {
    int texture = -1;
    int width = 0, height = 0;
};

// The image of the splash being shown; its texture lives until the last pass.
SplashImage g_loaded;

// "splash.png" from the bundle, else the runner's image that suits the window's shape.
SplashImage Load(int windowWidth, int windowHeight) {
    SplashImage image;
    std::string bytes;
    if (LoadSave_LoadBundleFile("splash.png", bytes) &&
        Image_GetPNGSize(bytes.data(), static_cast<int>(bytes.size()), &image.width, &image.height)) {
        image.texture = GR_Texture_CreateFromImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (image.texture >= 0) return image;
    }
    // A size read from a PNG whose texture could not be made is overwritten here. A square window
    // counts as not wide, so 800x800 takes the 1024x1024 image.
    const bool wide = windowWidth > windowHeight;
    image.width = wide ? 1920 : 1024;
    image.height = wide ? 1080 : 1024;
    TextureD3D* made = GR_D3D_CreateEmbeddedTexture(wide ? kBuiltinImageSplashWide : kBuiltinImageSplashSquare);
    image.texture = made ? GR_Texture_AddExisting(made, image.width, image.height) : -1;
    return image;
}

}  // namespace

void Splash_Draw(int pass) {
    if (pass < 0) {
        if (g_loaded.texture >= 0) GR_Texture_Free(g_loaded.texture);
        g_loaded = SplashImage{};
        return;
    }
    const int width = Window_GetClientWidth(), height = Window_GetClientHeight();
    if (width <= 0 || height <= 0) return;
    // When loading fails the index stays -1, so the next pass tries again.
    if (g_loaded.texture < 0) g_loaded = Load(width, height);
    TextureD3D* texture = GR_Texture_Get(g_loaded.texture);
    if (!texture || g_loaded.width <= 0 || g_loaded.height <= 0) return;

    // Window space: (0, 0) at the top-left corner, depth range 1 to 32000.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    GR_SetViewport(0, 0, width, height);
    float projection[16];
    camera_math::Ortho(projection, w, -h, 1.0f, 32000.0f);
    // The translation centres the window on the origin: at 800x600, (0, 0) moves to (-400, -300),
    // which the negative height above turns into the top-left corner. Depth 0 lands at 16000,
    // inside the depth range.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -w / 2, -h / 2, 16000, 1};
    float world[16];
    camera_math::Identity(world);
    GR_D3D_SetMatrix(Transform_Projection, projection);
    GR_D3D_SetMatrix(Transform_View, view);
    GR_D3D_SetMatrix(Transform_World, world);

    // Letterboxed: the longer side of the window gives way to the image's aspect ratio.
    const float imageAspect = static_cast<float>(g_loaded.width) / static_cast<float>(g_loaded.height);
    const float windowAspect = w / h;
    float left = 0, top = 0, right = w, bottom = h;
    // A 1920x1080 image in a 2000x1000 window: aspects 1.778 and 2, so the inset is (1 - 0.889) /
    // 2 * 2000, about 111 pixels on each side, leaving 1778 by 1000.
    if (windowAspect > imageAspect) {
        const float inset = (1.0f - imageAspect / windowAspect) / 2.0f * w;
        left += inset;
        right -= inset;
    } else {
        const float inset = (1.0f - windowAspect / imageAspect) / 2.0f * h;
        top += inset;
        bottom -= inset;
    }
    auto* v = static_cast<SplashVertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, texture, 24, 6));
    const uint32_t white = 0xFFFFFFFFu;
    v[0] = {0, 0, white, left, top, 0};
    v[1] = {1, 0, white, right, top, 0};
    v[2] = {1, 1, white, right, bottom, 0};
    v[3] = {1, 1, white, right, bottom, 0};
    v[4] = {0, 1, white, left, bottom, 0};
    v[5] = {0, 0, white, left, top, 0};
    VertexBuilder_Flush();
}
