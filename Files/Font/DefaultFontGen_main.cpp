// Renders the built-in default font at build time: characters 32 to 127 of a monospaced face at
// 11 points (96 dpi), bold, one cell each on a page of 16 columns, written as a C++ source file
// holding the page as PNG bytes and the glyph table. Without the face every printable cell holds a
// hollow box, so the build never depends on the face being installed.
//
//   default_font_gen FACE.ttf OUTPUT.cpp

#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kFirst = 32, kLast = 127, kColumns = 16, kGap = 2;
constexpr long kPoints = 11;

struct Glyph {
    int code, x, y, width, height, shift, offset;
};

void WritePng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

std::vector<unsigned char> EncodePng(const std::vector<unsigned char>& rgba, int width, int height) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, WritePng, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(
            "usage: default_font_gen FACE.ttf OUTPUT.cpp\n  writes the built-in default font, rendered from FACE.ttf, "
            "as a C++ source\n",
            stdout);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: default_font_gen FACE.ttf OUTPUT.cpp\n");
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool haveFace = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, argv[1], 0, &face) == 0 &&
                    FT_Set_Char_Size(face, 0, kPoints * 64, 96, 96) == 0;
    int advance = 9, ascender = 13, lineHeight = 17;
    int cellWidth = advance, inkLeft = 0;  // the cell spans inkLeft to inkLeft + cellWidth from the pen
    std::string typeface = "box";
    if (haveFace) {
        const FT_Size_Metrics& m = face->size->metrics;
        advance = static_cast<int>((m.max_advance + 63) >> 6);
        ascender = static_cast<int>((m.ascender + 63) >> 6);
        lineHeight = static_cast<int>((m.height + 63) >> 6);
        typeface = std::string(face->family_name ? face->family_name : "");
        // Every glyph's ink must fit its cell: the underscore hangs below the face's descender and a
        // few bold glyphs reach past the advance. The baseline moves up while the tallest glyph
        // allows, and only then does the cell grow; the cell widens to the widest ink.
        int above = 0, below = 0, inkRight = advance;
        for (int code = kFirst; code <= kLast; ++code) {
            if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            if (slot->bitmap.rows == 0 || slot->bitmap.width == 0) continue;
            above = std::max(above, slot->bitmap_top);
            below = std::max(below, static_cast<int>(slot->bitmap.rows) - slot->bitmap_top);
            inkLeft = std::min(inkLeft, slot->bitmap_left);
            inkRight = std::max(inkRight, slot->bitmap_left + static_cast<int>(slot->bitmap.width));
        }
        ascender = std::max(above, std::min(ascender, lineHeight - below));
        lineHeight = std::max(lineHeight, ascender + below);
        cellWidth = inkRight - inkLeft;
    }
    const int count = kLast - kFirst + 1, rows = (count + kColumns - 1) / kColumns;
    const int width = kGap + kColumns * (cellWidth + kGap), height = kGap + rows * (lineHeight + kGap);
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
    auto plot = [&](int x, int y, unsigned char alpha) {
        unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = std::max(p[3], alpha);
    };
    std::vector<Glyph> glyphs;
    for (int code = kFirst; code <= kLast; ++code) {
        const int cell = code - kFirst;
        Glyph g{code,
                kGap + cell % kColumns * (cellWidth + kGap),
                kGap + cell / kColumns * (lineHeight + kGap),
                cellWidth,
                lineHeight,
                advance,
                inkLeft};
        glyphs.push_back(g);
        if (code == 32 || code == 127) continue;
        if (!haveFace) {
            for (int i = 1; i < advance - 1; ++i) plot(g.x + i, g.y + 3, 255), plot(g.x + i, g.y + lineHeight - 3, 255);
            for (int j = 3; j <= lineHeight - 3; ++j)
                plot(g.x + 1, g.y + j, 255), plot(g.x + advance - 2, g.y + j, 255);
            continue;
        }
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            for (unsigned c = 0; c < bitmap.width; ++c) {
                int x = g.x - inkLeft + face->glyph->bitmap_left + static_cast<int>(c);
                int y = g.y + ascender - face->glyph->bitmap_top + static_cast<int>(r);
                if (x < g.x || x >= g.x + cellWidth || y < g.y || y >= g.y + lineHeight)
                    continue;  // a guard: the cell holds the ink
                plot(x, y, bitmap.buffer[r * static_cast<unsigned>(bitmap.pitch) + c]);
            }
        }
    }
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);

    std::vector<unsigned char> png = EncodePng(rgba, width, height);
    if (png.empty()) {
        std::fprintf(stderr, "default_font_gen: PNG encoding failed\n");
        return 1;
    }
    std::string out =
        "// Generated at build time by default_font_gen; do not edit.\n#include \"Files/Font/DefaultFontData.h\"\n\n";
    out += "const char kDefaultFontTypeface[] = \"" + typeface + "\";\n";
    out += "const size_t kDefaultFontImageSize = " + std::to_string(png.size()) + ";\n";
    out += "const uint8_t kDefaultFontImage[] = {";
    for (size_t i = 0; i < png.size(); ++i)
        out += (i % 24 ? "" : "\n   ") + std::string(" ") + std::to_string(png[i]) + ",";
    out += "\n};\nconst int kDefaultFontGlyphCount = " + std::to_string(glyphs.size()) + ";\n";
    out += "const DefaultFontGlyph kDefaultFontGlyphs[] = {\n";
    for (const Glyph& g : glyphs) {
        char line[128];
        std::snprintf(line, sizeof line, "    {%d, %d, %d, %d, %d, %d, %d},\n", g.code, g.x, g.y, g.width, g.height,
                      g.shift, g.offset);
        out += line;
    }
    out += "};\n";
    std::string temporary = std::string(argv[2]) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "default_font_gen: cannot write %s\n", argv[2]);
        return 1;
    }
    return std::rename(temporary.c_str(), argv[2]) == 0 ? 0 : 1;
}
