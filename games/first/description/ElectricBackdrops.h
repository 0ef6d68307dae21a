#pragma once
// The electric world's four backdrops: a wire grid and scattered data bits in front, circuit traces
// behind them and a deep blue sky with sparks at the back, one picture a background layer.
//
// The room's code scales its backdrops down to a tenth and less (a twentieth for the sky), so a
// small picture would tile the view with thousands of quads a few pixels wide, every frame. Each
// picture is a bitmap (two texels to a room pixel as shown) whose page entry is stretched over a
// sprite of the size that the room's scale brings back to the picture's screen size, so each layer
// covers the view in a few quads.
//
// Each picture is a whole page wide and taller than any other image but the castle field's
// backdrops, so the packer, which takes images by height, puts the four two to a page right after
// those and starts the next image on a fresh page: every other image keeps its place on its page,
// where a move would change which texel a pixel centre lying on a texel edge picks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "games/first/description/RideLandscape.h"

namespace electric_backdrops {

enum class Kind { Grid, Bits, Circuit, Sky };

struct Picture {
    int sprite;  // the sprite index the room's layer shows
    Kind kind;
    double roomScale;        // the scale the room's code gives the layer
    const char* colour;      // the lit texels, 0xAABBGGRR
    const char* background;  // the others: clear but for the sky
    int seed;
};

// Texels to a room pixel: the game's camera shows the room magnified.
constexpr int kTexelsPerPixel = ride_landscape::kTexelsPerPixel;
// The pictures' size in texels: a page's width, and taller than the tallest image after the castle
// field's backdrops (344 texels) by enough that two fill a page's height.
constexpr int kTexelWidth = 1024, kTexelHeight = 384;

// Front to back, in the order of the room's layers. The front two are light, so that the swing of
// their blend between grey and black shows over the traces and the sky.
inline const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> pictures = {
        {595, Kind::Grid, 0.1, "0xFFFFF0C0", "0x00000000", 1},       // cyberBackground
        {596, Kind::Bits, 0.1, "0xFFFFFFE0", "0x00000000", 2},       // cyberBackground1
        {597, Kind::Circuit, 0.075, "0xFF90D040", "0x00000000", 3},  // computerBackground
        {598, Kind::Sky, 0.05, "0xFFA0F0FF", "0xFF501C10", 4},       // skyBackground
    };
    return pictures;
}

inline const Picture* Find(int sprite) {
    for (const Picture& p : Pictures()) {
        if (p.sprite == sprite) return &p;
    }
    return nullptr;
}

// The sprite's size: the picture's room pixels (512 x 192) before the room's scale.
inline int SpriteWidth(const Picture& p) {
    return static_cast<int>(std::lround(kTexelWidth / kTexelsPerPixel / p.roomScale));
}
inline int SpriteHeight(const Picture& p) {
    return static_cast<int>(std::lround(kTexelHeight / kTexelsPerPixel / p.roomScale));
}

// The picture's texels ('#' lit). Every shape stays inside the picture, so that it tiles cleanly.
inline std::vector<std::string> Draw(const Picture& p) {
    ride_landscape::Canvas c(kTexelWidth, kTexelHeight);
    ride_landscape::Random random{static_cast<uint32_t>(p.seed) * 2654435761u};
    const int w = c.width(), h = c.height();
    switch (p.kind) {
        case Kind::Grid: {
            // Lines a room pixel wide every 16 room pixels, a node where some of them cross.
            constexpr int kCell = 16 * kTexelsPerPixel;
            for (int x = 0; x < w; x += kCell) c.Fill(x, 0, x + 1, h - 1);
            for (int y = 0; y < h; y += kCell) c.Fill(0, y, w - 1, y + 1);
            for (int x = 0; x < w; x += kCell) {
                for (int y = 0; y < h; y += kCell) {
                    if (random.Below(3) == 0) c.Fill(x, y, x + 3, y + 3);
                }
            }
            break;
        }
        case Kind::Bits: {
            // Short dashes and dots on a loose grid of their own.
            for (int y = 4; y + 4 < h; y += 12) {
                for (int x = 4; x + 12 < w; x += 16) {
                    const int pick = random.Below(5);
                    if (pick == 0) c.Fill(x, y, x + 7, y + 1);
                    if (pick == 1) c.Fill(x, y, x + 1, y + 1);
                }
            }
            break;
        }
        case Kind::Circuit: {
            // Short traces running across and then down or up, a round pad at each end.
            for (int i = 0; i < 80; ++i) {
                const int x0 = 8 + random.Below(w - 16), y0 = 8 + random.Below(h - 16);
                const int x1 = std::clamp(x0 + random.Below(241) - 120, 8, w - 9);
                const int y1 = std::clamp(y0 + random.Below(181) - 90, 8, h - 9);
                c.Fill(std::min(x0, x1), y0, std::max(x0, x1), y0 + 1);
                c.Fill(x1, std::min(y0, y1), x1 + 1, std::max(y0, y1));
                c.Disk(x0, y0, 3);
                c.Disk(x1, y1, 3);
            }
            break;
        }
        case Kind::Sky: {
            // Sparks: single texels and a few brighter crosses.
            for (int i = 0; i < w * h / 900; ++i) {
                const int x = 2 + random.Below(w - 4), y = 2 + random.Below(h - 4);
                c.Set(x, y);
                if (random.Below(5) == 0) c.Set(x - 1, y), c.Set(x + 1, y), c.Set(x, y - 1), c.Set(x, y + 1);
            }
            break;
        }
    }
    return c.Rows();
}

}  // namespace electric_backdrops
