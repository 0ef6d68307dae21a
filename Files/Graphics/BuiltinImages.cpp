#include "Files/Graphics/BuiltinImages.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Files/Graphics_API/Device/TexturesM.h"

namespace {

constexpr const char* kLegacyFontFace = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr int kCell = 16;

constexpr const char* kOverlayFontFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kOverlayFontPixels = 11;
// From the top of a cell: the face's ink at 11 pixels spans 9 rows above the baseline and 3 below,
// so 10 keeps an empty row above the tallest glyph and below the underscore, whose one-row stroke
// would otherwise sit on the cell's edge and be lost when the text is drawn.
constexpr int kOverlayFontBaseline = 10;
constexpr int kOverlayCellWidth = 16;
constexpr int kOverlayFallbackWidth = 7;
OverlayGlyph g_overlayGlyphs[kOverlayFontLast - kOverlayFontFirst + 1];

void PutLE32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

struct Image {
    int width, height;
    std::vector<uint8_t> rgba;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
};

std::vector<uint8_t> RawBlock(const Image& image) {
    std::vector<uint8_t> out;
    PutLE32(out, kRawBlockMagic);
    PutLE32(out, static_cast<uint32_t>(image.width));
    PutLE32(out, static_cast<uint32_t>(image.height));
    PutLE32(out, 0);
    out.insert(out.end(), image.rgba.begin(), image.rgba.end());
    return out;
}

// Writes the PNG of an image whose rows rowAt(y) gives in turn; false when libpng gives up.
// plainRows writes every row unfiltered: much faster, and small enough for pictures of a few flat colours.
bool EncodeRows(int width, int height, const std::function<const uint8_t*(int)>& rowAt, std::vector<uint8_t>& out,
                bool plainRows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* sink = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            sink->insert(sink->end(), data, data + length);
        },
        nullptr);
    png_set_compression_level(png, 1);
    if (plainRows) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rowAt(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Fills the PNG of one image; false when libpng gives up.
bool EncodePNG(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out) {
    return EncodeRows(
        width, height, [&](int y) { return rgba + static_cast<size_t>(y) * width * 4; }, out, false);
}

// A white shape whose alpha is coverage(dx, dy) in 0..1, dx and dy measured from the centre,
// sampled 4 × 4 times per pixel so that edges are smooth.
Image Shape(const std::function<double(double, double)>& coverage) {
    Image image(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            double sum = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    double c = coverage(x + (sx + 0.5) / 4 - 32, y + (sy + 0.5) / 4 - 32);
                    sum += std::clamp(c, 0.0, 1.0);
                }
            }
            image.Set(x, y, 255, 255, 255, static_cast<uint8_t>(std::lround(sum / 16 * 255)));
        }
    }
    return image;
}

// Smooth value noise in 0..1, the same on every run.
double Noise(double x, double y) {
    auto hash = [](int ix, int iy) {
        uint32_t h = static_cast<uint32_t>(ix) * 374761393u + static_cast<uint32_t>(iy) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
    };
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    double fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    double top = hash(ix, iy) + (hash(ix + 1, iy) - hash(ix, iy)) * fx;
    double bottom = hash(ix, iy + 1) + (hash(ix + 1, iy + 1) - hash(ix, iy + 1)) * fx;
    return top + (bottom - top) * fy;
}

double Segment(double dx, double dy, double angle, double halfLength, double halfWidth) {
    double c = std::cos(angle), s = std::sin(angle);
    double along = dx * c + dy * s, across = -dx * s + dy * c;
    return std::fabs(along) <= halfLength && std::fabs(across) <= halfWidth ? 1.0 : 0.0;
}

bool InStar(double dx, double dy) {
    // Five points, the first straight up; a point is inside when it lies within the star's outline
    // at its angle.
    double angle = std::atan2(dx, -dy);
    double sector = 2 * M_PI / 5;
    double a = std::fmod(angle + 2 * M_PI, sector) - sector / 2;  // -36°..36° from the nearest point
    const double outer = 30, inner = 12;
    double px = outer, qx = inner * std::cos(sector / 2), qy = inner * std::sin(sector / 2);
    double r = std::hypot(dx, dy), x = r * std::cos(std::fabs(a)), y = r * std::sin(std::fabs(a));
    // The edge from the point (outer, 0) to the inner corner (qx, qy): inside when on its inner side.
    return (qx - px) * y - qy * (x - px) >= 0;
}

Image ParticleShape(int shape) {
    auto r = [](double dx, double dy) { return std::hypot(dx, dy); };
    switch (shape) {
        case 1: return Shape([](double dx, double dy) { return std::fabs(dx) < 1 && std::fabs(dy) < 1; });
        case 2: return Shape([&](double dx, double dy) { return r(dx, dy) < 30; });
        case 3: return Shape([](double dx, double dy) { return std::fabs(dx) < 30 && std::fabs(dy) < 30; });
        case 4: return Shape([](double dx, double dy) { return Segment(dx, dy, 0, 30, 2); });
        case 5: return Shape([](double dx, double dy) { return InStar(dx, dy); });
        case 6: return Shape([&](double dx, double dy) { return std::fabs(r(dx, dy) - 28) < 2; });
        case 7: return Shape([&](double dx, double dy) { return 1 - std::fabs(r(dx, dy) - 22) / 8; });
        case 8:
            return Shape([&](double dx, double dy) {
                double q = r(dx, dy) / 30;
                return 1 - q * q;
            });
        case 9:
            return Shape([&](double dx, double dy) {
                double fade = 1 - r(dx, dy) / 31;
                return std::exp(-r(dx, dy) / 5) +
                       fade * (std::max(0.0, 1 - std::fabs(dx) / 1.5) + std::max(0.0, 1 - std::fabs(dy) / 1.5));
            });
        case 10:
            return Shape([&](double dx, double dy) {
                double fade = 1 - r(dx, dy) / 31, ray = 0;
                for (int i = 0; i < 4; ++i) ray = std::max(ray, Segment(dx, dy, i * M_PI / 4, 31, 0.8));
                return ray * fade + std::exp(-r(dx, dy) / 3);
            });
        case 11:
            return Shape([&](double dx, double dy) {
                double theta = std::atan2(dy, dx);
                double edge = 22 + 5 * std::sin(5 * theta) + 3 * std::sin(11 * theta + 1);
                return (edge - r(dx, dy)) / 4 * (0.55 + 0.45 * Noise(dx / 5 + 10, dy / 5 + 10));
            });
        case 12:
            return Shape([&](double dx, double dy) {
                const double blobs[][3] = {{-10, 4, 12}, {8, 6, 13}, {0, -6, 14}, {16, -2, 9}, {-18, -2, 8}};
                double sum = 0;
                for (const auto& b : blobs) {
                    double q = r(dx - b[0], dy - b[1]) / b[2];
                    sum += std::exp(-q * q * 2);
                }
                return std::min(sum, 1.0) * 0.85;
            });
        case 13:
            return Shape([&](double dx, double dy) {
                double q = r(dx, dy) / 20;
                return std::exp(-q * q) * (0.35 + 0.4 * Noise(dx / 7 + 3, dy / 7 + 7));
            });
        case 14:
            return Shape([&](double dx, double dy) {
                double arms = 0;
                for (int i = 0; i < 3; ++i) arms = std::max(arms, Segment(dx, dy, i * M_PI / 3, 28, 1.5));
                return std::max(arms, r(dx, dy) < 5 ? 1.0 : 0.0);
            });
        default: return Image(64, 64);
    }
}

Image TestCard() {
    Image image(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint8_t v = ((x / 8) + (y / 8)) % 2 ? 255 : 128;
            image.Set(x, y, v, v, v, 255);
        }
    }
    return image;
}

// The glyphs of characters 32 to 136 in white on transparent, drawn from a monospaced face when
// one is installed; otherwise every printable cell holds a hollow box so that text still shows.
Image LegacyFontPage() {
    Image page(256, 128);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool drawn = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kLegacyFontFace, 0, &face) == 0 &&
                 FT_Set_Pixel_Sizes(face, 0, 13) == 0;
    for (int c = kLegacyFontFirst + 1; c <= kLegacyFontLast; ++c) {
        int16_t cx, cy, cw, ch;
        BuiltinImages_LegacyFontGlyph(c, &cx, &cy, &cw, &ch);
        if (!drawn) {
            if (c >= 127) continue;
            for (int i = 1; i < 7; ++i) {
                page.Set(cx + i, cy + 3, 255, 255, 255, 255), page.Set(cx + i, cy + 13, 255, 255, 255, 255);
            }
            for (int j = 3; j <= 13; ++j)
                page.Set(cx + 1, cy + j, 255, 255, 255, 255), page.Set(cx + 6, cy + j, 255, 255, 255, 255);
            continue;
        }
        // Characters the face lacks stay empty rather than showing its missing-glyph box.
        if (FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) == 0) continue;
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        int baseline = cy + 12;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                int x = cx + face->glyph->bitmap_left + static_cast<int>(column);
                int y = baseline - face->glyph->bitmap_top + static_cast<int>(row);
                if (x < cx || x >= cx + cw || y < cy || y >= cy + ch) continue;  // stay inside the cell
                uint8_t a = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
                page.Set(x, y, 255, 255, 255, a);
            }
        }
    }
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    return page;
}

// The overlay font: glyphs in cells of 16 × 14, 16 cells a row, white on transparent, each as wide
// as its advance in the face. Codes the face lacks (127 and up) draw nothing and advance like a
// space. Without the face every printable cell holds a hollow box.
Image OverlayFontPage() {
    Image page(256, 128);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool drawn = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kOverlayFontFace, 0, &face) == 0 &&
                 FT_Set_Pixel_Sizes(face, 0, kOverlayFontPixels) == 0;
    int spaceWidth = kOverlayFallbackWidth / 2;
    if (drawn && FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0) {
        spaceWidth = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    for (int c = kOverlayFontFirst; c <= kOverlayFontLast; ++c) {
        const int cell = c - kOverlayFontFirst;
        OverlayGlyph& glyph = g_overlayGlyphs[cell];
        glyph.u = static_cast<uint8_t>(cell % 16 * kOverlayCellWidth);
        glyph.v = static_cast<uint8_t>(cell / 16 * kOverlayFontHeight);
        glyph.height = kOverlayFontHeight;
        glyph.width = static_cast<uint8_t>(spaceWidth);
        if (c == ' ') continue;
        if (!drawn) {
            if (c >= 127) continue;
            glyph.width = kOverlayFallbackWidth;
            for (int i = 1; i < 6; ++i) {
                page.Set(glyph.u + i, glyph.v + 2, 255, 255, 255, 255);
                page.Set(glyph.u + i, glyph.v + 11, 255, 255, 255, 255);
            }
            for (int j = 2; j <= 11; ++j) {
                page.Set(glyph.u + 1, glyph.v + j, 255, 255, 255, 255);
                page.Set(glyph.u + 5, glyph.v + j, 255, 255, 255, 255);
            }
            continue;
        }
        if (FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) == 0) continue;
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) continue;
        glyph.width = static_cast<uint8_t>(
            std::clamp(static_cast<int>((face->glyph->advance.x + 32) >> 6), 1, kOverlayCellWidth));
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                int x = glyph.u + face->glyph->bitmap_left + static_cast<int>(column);
                int y = glyph.v + kOverlayFontBaseline - face->glyph->bitmap_top + static_cast<int>(row);
                if (x < glyph.u || x >= glyph.u + kOverlayCellWidth || y < glyph.v ||
                    y >= glyph.v + kOverlayFontHeight) {
                    continue;  // stay inside the cell
                }
                uint8_t a = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
                page.Set(x, y, 255, 255, 255, a);
            }
        }
    }
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    return page;
}

// The PNG of a dark field with a light ring in its centre. Every program start makes two, so the
// picture is drawn a row at a time as it is written, and only the pixels near the ring measure their
// distance from the centre: farther ones can only be the field.
std::vector<uint8_t> SplashBlock(int width, int height) {
    const double cx = width / 2.0, cy = height / 2.0, radius = std::min(width, height) * 0.2;
    const double band = radius * 0.12;
    const double reach = radius + band + 2;
    const int x0 = std::max(0, static_cast<int>(cx - reach)), x1 = std::min(width, static_cast<int>(cx + reach) + 1);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    auto drawRow = [&](int y) -> const uint8_t* {
        const uint8_t shade = static_cast<uint8_t>(24 + 32 * y / height);
        const uint8_t field[4] = {static_cast<uint8_t>(shade / 2), static_cast<uint8_t>(shade / 2), shade, 255};
        const uint8_t ring[4] = {230, 230, 240, 255};
        for (int x = 0; x < width; ++x) std::memcpy(&row[4 * static_cast<size_t>(x)], field, 4);
        if (std::fabs(y + 0.5 - cy) <= reach) {
            for (int x = x0; x < x1; ++x) {
                if (std::fabs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius) < band)
                    std::memcpy(&row[4 * static_cast<size_t>(x)], ring, 4);
            }
        }
        return row.data();
    };
    std::vector<uint8_t> out;
    if (!EncodeRows(width, height, drawRow, out, true)) out.clear();
    return out;
}

std::vector<uint8_t> BuildTable() {
    std::vector<std::vector<uint8_t>> images;
    images.push_back(RawBlock(TestCard()));
    for (int shape = 1; shape <= 14; ++shape) images.push_back(RawBlock(ParticleShape(shape)));
    images.push_back(RawBlock(LegacyFontPage()));
    images.push_back(SplashBlock(1024, 1024));
    images.push_back(SplashBlock(1920, 1080));
    images.push_back(RawBlock(OverlayFontPage()));
    std::vector<uint8_t> table;
    PutLE32(table, static_cast<uint32_t>(images.size()));
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(images.size());
    for (const auto& image : images) {
        PutLE32(table, static_cast<uint32_t>(image.size()));
        PutLE32(table, offset);
        offset += static_cast<uint32_t>(image.size());
    }
    for (const auto& image : images) table.insert(table.end(), image.begin(), image.end());
    return table;
}

}  // namespace

std::vector<uint8_t> BuiltinImages_EncodePNG(const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> out;
    if (!rgba || width <= 0 || height <= 0 || !EncodePNG(rgba, width, height, out)) out.clear();
    return out;
}

bool BuiltinImages_LegacyFontGlyph(int character, int16_t* x, int16_t* y, int16_t* width, int16_t* height) {
    if (character < kLegacyFontFirst || character > kLegacyFontLast) return false;
    int cell = character - kLegacyFontFirst;
    *x = static_cast<int16_t>(cell % 16 * kCell);
    *y = static_cast<int16_t>(cell / 16 * kCell);
    *width = 8;
    *height = kCell;
    return true;
}

bool BuiltinImages_OverlayFontGlyph(int character, OverlayGlyph* glyph) {
    if (character < kOverlayFontFirst || character > kOverlayFontLast) return false;
    BuiltinImages_Default();  // the table is measured while the page is drawn
    *glyph = g_overlayGlyphs[character - kOverlayFontFirst];
    return true;
}

const uint8_t* BuiltinImages_Default() {
    static const std::vector<uint8_t> table = BuildTable();
    return table.data();
}
