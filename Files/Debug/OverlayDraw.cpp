/*
 * Turns the overlay's flag word, the frame's timing bars and two counters into vertices in the
 * shared batch. OverlayDraw_Frame puts its drawing between DebugOverlay_BeginRender and
 * DebugOverlay_EndRender, which park the caller's matrices and render states in g_draw and put
 * them back after a flush. Text of every kind ends in DebugOverlay_DrawText, which makes two
 * triangles per visible glyph. g_draw has room for one set of saved values, so a Begin/End pair
 * must not be nested inside another. OverlayDraw_HandleInput draws nothing: it edits the flag word
 * that OverlayDraw_Frame later reads.
 */
#include "Files/Debug/OverlayDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Base/RunnerVersion.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Graphics/BuiltinImages.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/TexturesM.h"
#include "Files/Graphics_API/Device/TransformsM.h"
#include "Files/Graphics_API/Device/VertexBuilderM.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Object/Object.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/File/LoadedGame.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kHeaderBack = 0xC0000000u;
// The depth test is off while these are used, so drawing order decides what covers what. The
// values just have to stay between the clip planes once the view has added 16000.
constexpr float kBarDepth = 0.5f, kTickDepth = 0.4f, kTextDepth = 0.7f, kRectDepth = 0.0f;
constexpr int kPrintBytes = 2048;
constexpr int kTabStop = 64;
constexpr int kLeftButton = 1;

// The render states the overlay turns off while it draws.
constexpr int kSavedStates[] = {RS_CullMode, RS_ZTestEnable, RS_Lighting, RS_FogEnable};

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
struct TexturedVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
// The strides 16 and 24 are passed to VertexBuilder_AllocVerts as plain numbers, so a changed
// member must fail here rather than shear the vertices.
static_assert(sizeof(ColourVertex) == 16 && sizeof(TexturedVertex) == 24);

// The saved values mean something between BeginRender and EndRender; the font outlives them and
// stays until OverlayDraw_Reset.
struct OverlayDrawState {
    TextureD3D* font = nullptr;
    bool pushed = false;
    uint32_t savedStates[std::size(kSavedStates)] = {};
    float savedWorld[16] = {}, savedView[16] = {}, savedProjection[16] = {};
};
OverlayDrawState g_draw;

// Kept at 1 or more because the mouse scaling and the view offsets divide by these sizes.
int BackBufferWidth() { return std::max(g_D3DDisplay.backBufferWidth, 1); }
int BackBufferHeight() { return std::max(g_D3DDisplay.backBufferHeight, 1); }

// The window width the bars and the header span: the stored window width.
float OverlayWidth() {
    int width = Window_GetStoredWidth();
    return static_cast<float>(width > 0 ? width : BackBufferWidth());
}

TextureD3D* Font() {
    // Made on first use. If creation gives null, nothing is remembered and the next call tries
    // again.
    if (!g_draw.font) g_draw.font = GR_D3D_CreateEmbeddedTexture(kBuiltinImageOverlayFont);
    return g_draw.font;
}

int SpaceWidth() {
    OverlayGlyph space{};
    BuiltinImages_OverlayFontGlyph(' ', &space);
    return space.width;
}

void Quad(ColourVertex* v, float x0, float y0, float x1, float y1, float z, uint32_t colour) {
    // Two triangles that share the diagonal from (x0, y0) to (x1, y1).
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], z, colour};
}

void DrawBars(const OverlayBar* bars, int32_t count, int64_t frameStart) {
    const float width = OverlayWidth();
    // One quad more than there are bars: the first six vertices go to the quad at x 0, so bar i
    // starts at vertex 6 * (i + 1).
    auto* v =
        static_cast<ColourVertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 16, 6 * count + 6));
    if (!v) return;
    Quad(v, 0, 10, 0, 20, kBarDepth, kWhite);
    // A bar still open when the frame ends runs to the end of "Total".
    const int64_t frameEnd = count > 0 ? bars[0].end : frameStart;
    for (int32_t i = 0; i < count; ++i) {
        const OverlayBar& bar = bars[i];
        const int64_t end = bar.end >= bar.start ? bar.end : frameEnd;
        // The subtraction is done in 64-bit integers before the cast, since a float would drop
        // microseconds from a large clock value. In a window 160 wide, a bar ending 16667 µs into
        // the frame ends at 16667 / 66666.664 * 160, about x 40.
        const float x0 = static_cast<float>(bar.start - frameStart) / kOverlayTimeScale * width;
        const float x1 = static_cast<float>(end - frameStart) / kOverlayTimeScale * width;
        Quad(v + 6 * (i + 1), x0, 10, x1, 20, kBarDepth, bar.colour);
    }
    auto* ticks = static_cast<ColourVertex*>(VertexBuilder_AllocVerts(PrimitiveType_LineList, nullptr, 16, 10));
    if (!ticks) return;
    // Each tick step stands for a sixtieth of a second, a quarter of the full scale. The division
    // is whole: a width of 1366 gives steps of 341 and a last tick at 1364.
    const int quarter = static_cast<int>(width) / 4;
    for (int k = 0; k <= 4; ++k) {
        const float x = static_cast<float>(k * quarter);
        ticks[2 * k] = {x, 8, kTickDepth, kWhite};
        ticks[2 * k + 1] = {x, 20, kTickDepth, kWhite};
    }
}

// '*' when some object record carried the marker bit.
char BuildMarker() { return Object_MarkerFlag & 0x80000000u ? '*' : ' '; }

// The backing rectangle has to come first, as later drawing covers earlier drawing. The positions
// of CLOSE, FPS and AUDIO are repeated as hit boxes in OverlayDraw_HandleInput, so a label and its
// box must be moved together.
void DrawHeader() {
    const float width = OverlayWidth();
    const int flags = g_DebugOverlayFlags;
    DebugOverlay_DrawRect(0, 0, width, 100, kHeaderBack);
    DebugOverlay_PrintCentred(40, width, kWhite, "Velunor Runner v%d.%d(%d)[r%d]%c", kRunnerVersionMajor,
                              kRunnerVersionMinor, kRunnerVersionBuild, kRunnerRevision, BuildMarker());
    if (Game_HasHeader()) {
        const char* name = Game_DisplayName();
        DebugOverlay_PrintCentred(54, width, kWhite, "Game : %s v%d.%d", name, g_Options.versionMajor,
                                  g_Options.versionMinor);
    }
    DebugOverlay_Print(width - 80, 80, kWhite, "%s", "CLOSE");
    if (flags & kOverlayMenu) {
        DebugOverlay_Print(10, 10, kWhite, "FPS : %s", flags & kOverlayFrameRate ? "ON" : "OFF");
        DebugOverlay_Print(10, 30, kWhite, "AUDIO : %s", flags & kOverlayAudio ? "ON" : "OFF");
    }
}

// The mouse in the overlay's units: the client position scaled from the back buffer to the room,
// or to view 0's port when the room shows views through a visible view 0.
void OverlayMouse(int* mx, int* my) {
    // Held in 64 bits so that the products below cannot overflow an int. With a back buffer 1280
    // wide and a room 640 wide, a mouse x of 300 becomes 300 * 640 / 1280 = 150.
    int64_t x = Window_GetMouseX(), y = Window_GetMouseY();
    CRoom* room = Room_Current();
    if (!room) {
        *mx = static_cast<int>(x);
        *my = static_cast<int>(y);
        return;
    }
    int64_t r = room->width, s = room->height;
    if (room->viewsEnabled && room->views[0].visible) {
        r = room->views[0].portWidth;
        s = room->views[0].portHeight;
    }
    *mx = static_cast<int>(x * r / BackBufferWidth());
    *my = static_cast<int>(y * s / BackBufferHeight());
}

// Leaves va_end to the caller. Longer text is cut, but still ends in a zero byte within the
// buffer.
float FormatAndDraw(float x, float y, uint32_t colour, const char* format, va_list args) {
    char text[kPrintBytes];
    vsnprintf(text, sizeof text, format, args);
    return DebugOverlay_DrawText(x, y, 1, 1, colour, text, kPrintBytes);
}

}  // namespace

// The two numbers on the frame-rate line count from the latest call here.
void OverlayDraw_ResetCounters() {
    g_RenderTargets.textureSwitches = 0;
    g_VertexBuilder.drawCalls = 0;
}

// Acts on the button being down, not on the press, so an XOR toggle held over two calls goes on
// and then off again. The flags are changed in a local copy and stored once at the end.
void OverlayDraw_HandleInput() {
    int flags = g_DebugOverlayFlags;
    if (!(flags & kOverlayHeader)) return;  // opened only by a tap sequence, which this build leaves out
    const bool down = IO_MouseButtonDown(kLeftButton, 0);
    if (!down) return;
    int mx = 0, my = 0;
    OverlayMouse(&mx, &my);
    const int width = static_cast<int>(OverlayWidth());
    // In a window 160 wide this box takes x 81 to 143. Clearing the menu bit as well makes the
    // test below fail, so one click cannot both close the header and toggle an entry.
    if (width - 80 < mx && mx < width - 16 && 81 <= my && my <= 95) flags &= ~(kOverlayHeader | kOverlayMenu);
    if (flags & kOverlayMenu) {
        if (11 <= mx && mx <= 73 && 11 <= my && my <= 25) {
            flags ^= kOverlayFrameRate;
        } else if (10 < mx && mx < 74 && 30 < my && my < 46) {
            flags ^= kOverlayAudio;
        }
    }
    g_DebugOverlayFlags = flags;
}

void OverlayDraw_Frame(const OverlayBar* bars, int32_t count, int64_t frameStart, float previousFps) {
    const int flags = g_DebugOverlayFlags;
    // Leaves before BeginRender, so a hidden overlay costs no state change or flush.
    if (!(flags & (kOverlayHeader | kOverlayFrameRate | kOverlayAudio | kOverlayAudioSync))) return;
    // Read before the overlay's own drawing adds to them.
    const int bindings = g_RenderTargets.textureSwitches;
    const int draws = g_VertexBuilder.drawCalls;
    DebugOverlay_BeginRender();
    if (flags & kOverlayFrameRate) {
        DrawBars(bars, count, frameStart);
        // Drawn after the bars so that it lies over them. The rate is cut to a whole number, 59.9
        // showing as 59. The second tab adds nothing, because the first already brought x to a
        // multiple of 64.
        DebugOverlay_PrintOutlined(0, 0, kBlack, kWhite, "%dfps\t\t(%d)(%d)", static_cast<int>(previousFps), bindings,
                                   draws);
    }
    if (flags & kOverlayHeader) DrawHeader();
    // The audio debug view (kOverlayAudio) and the sync-group view (kOverlayAudioSync) draw here,
    // after the header, with the text and rectangle operations below.
    DebugOverlay_EndRender();
}

void DebugOverlay_BeginRender() {
    OverlayDrawState& d = g_draw;
    const int before = g_StateManager.stackDepth;
    StateManager_PushState();
    // Whether the push took effect is read from the stack depth, so that EndRender pops a level
    // just when one was added.
    d.pushed = g_StateManager.stackDepth > before;
    // Saved by hand besides the push, so EndRender can restore these even when no stack level was
    // added.
    for (size_t i = 0; i < std::size(kSavedStates); ++i)
        d.savedStates[i] = StateManager_GetRenderState(kSavedStates[i]);
    GR_D3D_GetMatrix(Transform_World, d.savedWorld);
    GR_D3D_GetMatrix(Transform_View, d.savedView);
    GR_D3D_GetMatrix(Transform_Projection, d.savedProjection);

    const int b = BackBufferWidth(), c = BackBufferHeight();
    float projection[16], view[16], world[16];
    // The negative height makes y grow downwards, as in window pixels. That also reverses the
    // winding of triangles, which does no harm with culling off.
    Matrix_BuildOrtho(projection, static_cast<float>(b), -static_cast<float>(c), 1.0f, 32000.0f);
    Matrix_SetIdentity(view);
    // Moves the origin from the centre to the top-left corner, with a tiny shift on each axis. For
    // 160 by 120 the offsets are -80 - 1/160 and -60 + 1/120.
    view[12] = -static_cast<float>(b / 2) - 1.0f / static_cast<float>(b);
    view[13] = -static_cast<float>(c / 2) + 1.0f / static_cast<float>(c);
    // About halfway between the planes at 1 and 32000, so the small depths used here are not
    // clipped.
    view[14] = 16000.0f;
    Matrix_SetIdentity(world);
    GR_D3D_SetMatrices(world, view, projection);
    for (int state : kSavedStates) StateManager_SetRenderState(state, 0);
    StateManager_SetRenderState(RS_BlendEnable, 1);
    // The font is drawn texel for texel.
    StateManager_SetSamplerState(0, SS_MagFilter, 0);
    StateManager_SetSamplerState(0, SS_MinFilter, 0);
    StateManager_SetSamplerState(0, SS_MipFilter, 0);
    GR_D3D_SetTexture(0, Font());
}

void DebugOverlay_EndRender() {
    OverlayDrawState& d = g_draw;
    // The waiting vertices must go out while the overlay's matrices and states still hold;
    // restoring first would draw them with the caller's.
    VertexBuilder_Flush();
    GR_D3D_SetTexture(0, nullptr);
    for (size_t i = 0; i < std::size(kSavedStates); ++i) StateManager_SetRenderState(kSavedStates[i], d.savedStates[i]);
    // Blending is not in kSavedStates; the caller's own value comes back with the pop below.
    StateManager_SetRenderState(RS_BlendEnable, 1);
    GR_D3D_SetMatrices(d.savedWorld, d.savedView, d.savedProjection);
    if (d.pushed) StateManager_PopState();
    // Cleared so that a second EndRender does not pop a level belonging to someone else.
    d.pushed = false;
}

void DebugOverlay_DrawRect(float x, float y, float width, float height, uint32_t colour) {
    // Strip order is top left, top right, bottom left, bottom right. If the batch gives no room,
    // the rectangle is left out.
    auto* v = static_cast<ColourVertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleStrip, nullptr, 16, 4));
    if (!v) return;
    v[0] = {x, y, kRectDepth, colour};
    v[1] = {x + width, y, kRectDepth, colour};
    v[2] = {x, y + height, kRectDepth, colour};
    v[3] = {x + width, y + height, kRectDepth, colour};
}

// Reserves one quad per byte up front, fills those that turn out visible and gives the rest back.
// The advance is worked out even when there is no font or no room, so callers can still lay out
// what follows.
float DebugOverlay_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                            int maxChars) {
    if (!text || maxChars <= 0) return 0;
    const int length = static_cast<int>(strnlen(text, static_cast<size_t>(maxChars)));
    // Glyphs past the batch limit are not drawn, yet they still move x.
    const int reserved = std::min(length, VertexBuilder_GetMaxVerts() / 6);
    TextureD3D* font = Font();
    TexturedVertex* v = nullptr;
    if (font && reserved > 0) {
        v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, font, 24, 6 * reserved));
    }
    const float start = x;
    const float spaceWidth = static_cast<float>(SpaceWidth());
    int used = 0;
    for (int i = 0; i < length; ++i) {
        // Read as unsigned so that bytes from 0x80 up do not become negative codes.
        const int code = static_cast<unsigned char>(text[i]);
        if (code == '\t') {
            // Stops are measured from the window's left edge, not from the start of the text: x 65
            // goes to 128, while 64 stays.
            x = std::ceil(x / kTabStop) * kTabStop;
            continue;
        }
        OverlayGlyph g{};
        if (!BuiltinImages_OverlayFontGlyph(code, &g)) {
            x += spaceWidth * xScale;
            continue;
        }
        const float x1 = x + g.width * xScale, y1 = y + g.height * yScale;
        // Spaces advance but use no quad.
        if (code != ' ' && v && used < reserved) {
            // The font image is 256 by 128 texels, so a glyph at u 64 with width 8 covers 0.25 to
            // 0.28125.
            const float u0 = g.u / 256.0f, v0 = g.v / 128.0f;
            const float u1 = (g.u + g.width) / 256.0f, v1 = (g.v + g.height) / 128.0f;
            TexturedVertex* q = v + 6 * used++;
            q[0] = {u0, v0, colour, x, y, kTextDepth};
            q[1] = {u1, v0, colour, x1, y, kTextDepth};
            q[2] = {u1, v1, colour, x1, y1, kTextDepth};
            q[3] = {u0, v0, colour, x, y, kTextDepth};
            q[4] = {u1, v1, colour, x1, y1, kTextDepth};
            q[5] = {u0, v1, colour, x, y1, kTextDepth};
        }
        x = x1;
    }
    // "A B" reserves 18 vertices, fills 12 and returns 6. Unreturned vertices would be drawn with
    // whatever they held.
    if (v && used < reserved) VertexBuilder_UnallocVerts(6 * (reserved - used));
    return x - start;
}

// Matches DrawText at scale 1 except for tabs, which count here as one space: "M\tM" measures two
// M and a space.
int DebugOverlay_TextWidth(const char* text, int maxChars) {
    if (!text) return 0;
    int width = 0;
    for (int i = 0; i < maxChars && text[i]; ++i) {
        OverlayGlyph g{};
        width += BuiltinImages_OverlayFontGlyph(static_cast<unsigned char>(text[i]), &g) ? g.width : SpaceWidth();
    }
    return width;
}

float DebugOverlay_LineHeight() { return static_cast<float>(kOverlayFontHeight + 2); }

void DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatAndDraw(x, y, colour, format, args);
    va_end(args);
}

void DebugOverlay_PrintCentred(float y, float width, uint32_t colour, const char* format, ...) {
    char text[kPrintBytes];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Rounded down to a whole pixel, which keeps the unfiltered glyphs sharp: width 160 and text
    // 50 give 55.5, so x is 55. Text wider than the span starts left of zero and overhangs on both
    // sides.
    const float x = std::floor((width + 1 - static_cast<float>(DebugOverlay_TextWidth(text, kPrintBytes))) / 2);
    DebugOverlay_DrawText(x, y, 1, 1, colour, text, kPrintBytes);
}

float DebugOverlay_PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...) {
    char text[kPrintBytes];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const float offsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // The outline goes first so that the final copy lies over it.
    for (const auto& o : offsets) DebugOverlay_DrawText(x + o[0], y + o[1], 1, 1, outline, text, kPrintBytes);
    return x + DebugOverlay_DrawText(x, y, 1, 1, colour, text, kPrintBytes) + 2;
}

void OverlayDraw_VirtualKeys(const VirtualKeyVertex* vertices, int count) {
    if (!vertices || count <= 0 || !g_D3DDisplay.hasDevice) return;
    DebugOverlay_BeginRender();
    for (int done = 0; done < count;) {
        // Whole triangles, at most a batch request at a time.
        const int n = std::min(count - done, VertexBuilder_GetMaxVerts() / 3 * 3);
        auto* v = static_cast<ColourVertex*>(VertexBuilder_AllocVerts(PrimitiveType_TriangleList, nullptr, 16, n));
        // Leaves the loop, not the function, because EndRender still has to restore the caller's
        // state.
        if (!v) break;
        for (int i = 0; i < n; ++i) {
            const VirtualKeyVertex& k = vertices[done + i];
            v[i] = {k.x, k.y, k.z, k.colour};
        }
        done += n;
    }
    DebugOverlay_EndRender();
}

void OverlayDraw_InstallServices() { g_VirtualKeyDrawHook = OverlayDraw_VirtualKeys; }

void OverlayDraw_Reset() {
    // Freed before the state is wiped, which would lose the pointer. Calling this between
    // BeginRender and EndRender would also lose the saved matrices and states.
    if (g_draw.font) GR_D3D_FreeTexture(g_draw.font);
    g_draw = OverlayDrawState{};
}
