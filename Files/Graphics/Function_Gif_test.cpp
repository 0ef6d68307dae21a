#include "Files/Graphics/Function_Gif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Base/AreaModule.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/File/IBuffer.h"
#include "Files/File/LoadSave.h"
#include "Files/Graphics/Shapes.h"
#include "Files/Graphics/SurfaceTesting.h"
#include "Files/Image/Image.h"
#include "host/os/Os.h"
#include "Files/Function/Function_Module.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFixedWhite = 0xFFDFEFEFu;  // index 255: red and green 239, blue 223
constexpr uint32_t kFixedBlack = 0xFF1F0F0Fu;  // index 0: red and green 15, blue 31
constexpr uint32_t kFixedRed = 0xFF1F0FEFu;    // index 224

class GifRecorder : public GraphicsDrawTest {
protected:
    void TearDown() override {
        Gif_FreeAll();
        Buffer_FreeAll();
        GraphicsDrawTest::TearDown();
    }

    ScriptValue Gif(const char* name, std::vector<ScriptValue> args) {
        for (const BuiltinRow& row : Gif_Builtins) {
            if (std::string(row.name) != name) continue;
            ScriptValue result;
            row.function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
            for (ScriptValue& arg : args) ScriptValue_Clear(&arg);
            return result;
        }
        ADD_FAILURE() << name;
        return {};
    }
    double GifNumber(const char* name, std::vector<ScriptValue> args) { return Gif(name, std::move(args)).real; }

    // A surface cleared to one colour (red in the lowest byte), with an optional black square at the top left.
    int FilledSurface(int width, int height, uint32_t colour, int blackSquare = 0) {
        const int id = Surface_Create(width, height, -1);
        EXPECT_GE(id, 0);
        Surface_SetTargetExt(0, id);
        Draw_Clear(colour);
        if (blackSquare > 0) {
            Draw_SetColour(0);
            Draw_Rectangle(0, 0, blackSquare - 1, blackSquare - 1, false);
            Draw_SetColour(0xFFFFFF);
        }
        Surface_ResetTarget();
        VertexBuilder_Flush();
        return id;
    }

    // The encoded file of a recording, through gif_save_buffer.
    std::string Encoded(int gif) {
        const int buffer = static_cast<int>(GifNumber("gif_save_buffer", {N(gif)}));
        EXPECT_GE(buffer, 0);
        IBuffer* bytes = Buffer_Get(buffer);
        if (!bytes) return {};
        std::string out(static_cast<size_t>(bytes->m_UsedSize), '\0');
        std::memcpy(out.data(), bytes->m_pData, out.size());
        Buffer_Free(buffer);
        return out;
    }

    // The first frame's pixels, as the sprite loader decodes GIF files.
    std::vector<uint32_t> Decoded(const std::string& file, int* width, int* height) {
        uint8_t* block = Image_DecodeGIF(file.data(), static_cast<int>(file.size()), width, height);
        EXPECT_NE(block, nullptr);
        if (!block) return {};
        std::vector<uint32_t> pixels(static_cast<size_t>(*width) * *height);
        std::memcpy(pixels.data(), block, pixels.size() * 4);
        Mem_Free(block);
        return pixels;
    }
};

// Handles are slots: a saved recording frees its slot for the next gif_open. Sizes that make no
// raster and handles that are not open give -1 and create nothing.
TEST_F(GifRecorder, HandlesAreReusedAndBadOnesMakeNothing) {
    EXPECT_EQ(GifNumber("gif_open", {N(320), N(240)}), 0);
    EXPECT_EQ(GifNumber("gif_open", {N(320), N(240)}), 1);
    EXPECT_GE(GifNumber("gif_save_buffer", {N(0)}), 0);
    EXPECT_EQ(GifNumber("gif_open", {N(320), N(240)}), 0);

    const int live = Buffer_CountLive();
    for (const auto& size : std::vector<std::pair<int, int>>{{0, 10}, {10, 0}, {-4, 10}, {10, -1}}) {
        EXPECT_EQ(GifNumber("gif_open", {N(size.first), N(size.second)}), -1) << size.first << " x " << size.second;
    }
    EXPECT_EQ(GifNumber("gif_save_buffer", {N(7)}), -1);
    EXPECT_EQ(GifNumber("gif_save_buffer", {N(-1)}), -1);
    EXPECT_GE(GifNumber("gif_save_buffer", {N(1)}), 0);
    EXPECT_EQ(GifNumber("gif_save_buffer", {N(1)}), -1);
    EXPECT_EQ(GifNumber("gif_save", {N(1), TestString("x.gif")}), -1);
    EXPECT_EQ(Buffer_CountLive(), live);  // the good save hands out the buffer gif_open made

    EXPECT_EQ(GifNumber("gif_open", {N(10)}), -1);
    EXPECT_TRUE(Reported("gif_open: must specify dimensions for gif"));
}

// A fresh game life keeps no recording: the built-ins' reset closes every open one, so its handle
// saves nothing and the first slot is free again.
TEST_F(GifRecorder, TheBuiltinsResetClosesOpenRecordings) {
    ASSERT_EQ(GifNumber("gif_open", {N(32), N(32)}), 0);
    ASSERT_EQ(GifNumber("gif_open", {N(32), N(32)}), 1);
    Function_Module.reset();
    EXPECT_EQ(GifNumber("gif_save_buffer", {N(0)}), -1);
    EXPECT_EQ(GifNumber("gif_save_buffer", {N(1)}), -1);
    EXPECT_EQ(GifNumber("gif_open", {N(32), N(32)}), 0);
}

// The background colour is stored as its fixed-palette index in the logical screen descriptor.
TEST_F(GifRecorder, BackgroundColourTakesItsFixedPaletteIndex) {
    const struct {
        uint32_t colour;
        uint8_t index;
    } cases[] = {{0xFFFFFF, 255}, {0x0000FF, 224}, {0x000000, 0}, {0xFF0000, 3}};
    for (const auto& c : cases) {
        const int gif = static_cast<int>(GifNumber("gif_open", {N(16), N(16), N(c.colour)}));
        const std::string file = Encoded(gif);
        ASSERT_GT(file.size(), 12u);
        EXPECT_EQ(static_cast<uint8_t>(file[11]), c.index) << std::hex << c.colour;
    }
}

// With the fixed palette, a frame taken from (10, 10) of a surface of the GIF's size shows the
// surface where it reaches and the background index in its last ten columns and rows; every frame
// carries the endless-loop block and its delay.
TEST_F(GifRecorder, FixedPaletteFrameFillsWhatTheSurfaceMissesWithTheBackground) {
    const int surface = FilledSurface(32, 32, kRed);
    const int gif = static_cast<int>(GifNumber("gif_open", {N(32), N(32), N(0xFFFFFF)}));
    EXPECT_EQ(GifNumber("gif_add_surface", {N(gif), N(surface), N(7), N(10), N(10), N(0)}), 0);
    const std::string file = Encoded(gif);
    EXPECT_NE(file.find("NETSCAPE2.0"), std::string::npos);
    const std::string loop = {'\x03', '\x01', '\x00', '\x00'};
    EXPECT_NE(file.find(loop), std::string::npos);
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = Decoded(file, &w, &h);
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 32);
    for (const auto& [x, y, want] : std::vector<std::tuple<int, int, uint32_t>>{{0, 0, kFixedRed},
                                                                                {21, 21, kFixedRed},
                                                                                {22, 0, kFixedWhite},
                                                                                {0, 22, kFixedWhite},
                                                                                {31, 31, kFixedWhite}}) {
        EXPECT_EQ(pixels[y * 32 + x], want) << x << "," << y;
    }
}

// Quality 0 on a black-and-white surface uses the palette's ends, 0 and 255, and nothing between.
TEST_F(GifRecorder, BlackAndWhiteUseTheFixedPalettesEnds) {
    const int surface = FilledSurface(24, 24, kWhiteWord, 8);
    const int gif = static_cast<int>(GifNumber("gif_open", {N(24), N(24)}));
    GifNumber("gif_add_surface", {N(gif), N(surface), N(1), N(0), N(0), N(0)});
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = Decoded(Encoded(gif), &w, &h);
    ASSERT_EQ(pixels.size(), 24u * 24u);
    for (uint32_t p : pixels) EXPECT_TRUE(p == kFixedWhite || p == kFixedBlack) << std::hex << p;
    EXPECT_EQ(pixels[0], kFixedBlack);
    EXPECT_EQ(pixels[23 * 24 + 23], kFixedWhite);
}

// The learned palette keeps a frame's few colours (a 32 × 32 frame samples fewer than a hundred
// pixels, so its decay runs after every sample); a frame under 503 pixels ends the game.
TEST_F(GifRecorder, LearnedPaletteKeepsTheFramesColoursAndRefusesTinyFrames) {
    const int surface = FilledSurface(32, 32, kRed, 10);
    const int gif = static_cast<int>(GifNumber("gif_open", {N(32), N(32)}));
    EXPECT_EQ(GifNumber("gif_add_surface", {N(gif), N(surface), N(2)}), 0);
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = Decoded(Encoded(gif), &w, &h);
    ASSERT_EQ(pixels.size(), 32u * 32u);
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
        }
        return true;
    };
    EXPECT_TRUE(near(pixels[0], kBlack)) << std::hex << pixels[0];
    EXPECT_TRUE(near(pixels[31 * 32 + 31], kRed)) << std::hex << pixels[31 * 32 + 31];

    const int small = FilledSurface(20, 20, kRed);
    const int tiny = static_cast<int>(GifNumber("gif_open", {N(20), N(20)}));
    GifNumber("gif_add_surface", {N(tiny), N(small), N(2)});
    EXPECT_TRUE(Reported("Gif too small"));
}

// A 65535 x 65535 GIF overflowed width x height in int and asked for gigabytes a frame: frames past
// the limit are refused before anything is read or allocated.
TEST_F(GifRecorder, FramesPastThePixelLimitAreRefused) {
    const int surface = FilledSurface(8, 8, kRed);
    struct Case {
        int width, height;
        double result;
    } cases[] = {{65535, 65535, -1}, {4097, 4096, -1}, {65535, 257, -1}, {4096, 4096, 0}, {65535, 256, 0}};
    for (const Case& c : cases) {
        ClearReports();
        const int gif = static_cast<int>(GifNumber("gif_open", {N(c.width), N(c.height)}));
        ASSERT_GE(gif, 0);
        EXPECT_EQ(GifNumber("gif_add_surface", {N(gif), N(surface), N(1), N(0), N(0), N(0)}), c.result)
            << c.width << " x " << c.height;
        EXPECT_EQ(Reported("gif_add_surface: gif is larger than 16777216 pixels a frame"), c.result < 0)
            << c.width << " x " << c.height;
    }
}

// gif_save writes the file into the save area and frees the recording's buffer.
TEST_F(GifRecorder, SaveWritesTheFileIntoTheSaveArea) {
    const fs::path dir = fs::temp_directory_path() / ("gif_test_" + std::to_string(HostOs_ProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    LoadSave_SetProjectName("GifTest");
    const int surface = FilledSurface(16, 16, kBlue);
    const int gif = static_cast<int>(GifNumber("gif_open", {N(16), N(16)}));
    GifNumber("gif_add_surface", {N(gif), N(surface), N(3), N(0), N(0), N(0)});
    GifNumber("gif_add_surface", {N(gif), N(surface), N(3), N(0), N(0), N(0)});
    const int live = Buffer_CountLive();
    EXPECT_EQ(GifNumber("gif_save", {N(gif), TestString("clips/rec.gif")}), 0);
    EXPECT_EQ(Buffer_CountLive(), live - 1);
    std::string file;
    EXPECT_TRUE(LoadSave_LoadSaveFile("clips/rec.gif", file));
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = Decoded(file, &w, &h);
    ASSERT_EQ(pixels.size(), 16u * 16u);
    EXPECT_EQ(pixels[5], 0xFFDF0F0Fu);  // pure blue: index 3
    LoadSave_SetProjectName("runner");
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(dir);
}

}  // namespace
