#include "Files/Debug/DebugOverlayDrawing.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "Files/Debug/DebugOverlay.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Text_Layout.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Primitives.h"

namespace {

constexpr int kTriangleStrip = 5;

// The draw calls take 0xBBGGRR with a separate alpha.
uint32_t Rgb(uint32_t colour) { return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF); }
float Alpha(uint32_t colour) { return static_cast<float>(colour >> 24) / 255.0f; }

std::vector<uint32_t> Characters(const char* text, int maxCharacters) {
    std::vector<uint32_t> out;
    for (int i = 0; text[i] && (maxCharacters < 0 || i < maxCharacters); ++i) {
        out.push_back(static_cast<unsigned char>(text[i]));
    }
    out.push_back(0);
    return out;
}

}  // namespace

int DebugViews_LineHeight() {
    CFontZD* font = Text_EnsureDefaultFont();
    return (font ? font->GetLineHeight() : 0) + 2;
}

int DebugViews_TextWidth(const char* text, int maxCharacters) {
    CFontZD* font = Text_EnsureDefaultFont();
    if (!font || !text) return 0;
    return font->TextWidth(Characters(text, maxCharacters).data());
}

void DebugViews_DrawRect(float x, float y, float width, float height, uint32_t colour) {
    const uint32_t rgb = Rgb(colour);
    const float alpha = Alpha(colour);
    Draw_PrimitiveBegin(kTriangleStrip, -1);
    Draw_VertexColour(x, y, rgb, alpha);
    Draw_VertexColour(x + width, y, rgb, alpha);
    Draw_VertexColour(x, y + height, rgb, alpha);
    Draw_VertexColour(x + width, y + height, rgb, alpha);
    Draw_PrimitiveEnd();
}

float DebugViews_DrawText(float x, float y, uint32_t colour, const char* text, int maxCharacters) {
    CFontZD* font = Text_EnsureDefaultFont();
    if (!font || !text) return 0;
    const std::vector<uint32_t> characters = Characters(text, maxCharacters);
    const uint32_t rgb = Rgb(colour);
    font->DrawColour(x, y, characters.data(), rgb, rgb, rgb, rgb, Alpha(colour));
    return static_cast<float>(font->TextWidth(characters.data()));
}

int DebugViews_PrintOutlined(int x, int y, uint32_t outline, uint32_t colour, const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    DebugViews_DrawText(fx - 1, fy - 1, outline, text, -1);
    DebugViews_DrawText(fx + 1, fy - 1, outline, text, -1);
    DebugViews_DrawText(fx - 1, fy + 1, outline, text, -1);
    DebugViews_DrawText(fx + 1, fy + 1, outline, text, -1);
    return x + static_cast<int>(DebugViews_DrawText(fx, fy, colour, text, -1)) + 2;
}
