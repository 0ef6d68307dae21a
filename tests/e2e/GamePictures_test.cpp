// The games' pictures as a player sees them: the golden images of both games' routes (the frames
// their route tests compare) show no stand-in checker, and the finder of that checker tells it from
// the pictures that are meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/Harness.h"
#include "tests/e2e/StandInPattern.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = RUNNER_SOURCE_DIR;

struct Picture {
    int width, height;
    std::vector<uint8_t> rgba;
    Picture(int w, int h, uint32_t rgb) : width(w), height(h), rgba(size_t(w) * h * 4) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) Put(x, y, rgb);
        }
    }
    void Put(int x, int y, uint32_t rgb) {
        uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        p[0] = rgb >> 16, p[1] = (rgb >> 8) & 0xFF, p[2] = rgb & 0xFF, p[3] = 255;
    }
};

// A 16 x 16 checker of 4-texel cells drawn at (left, top) with each texel `scale` pixels wide
// (nearest texel, as the games draw), its colours `on` and `off`.
void DrawChecker(Picture* picture, int left, int top, double scale, uint32_t on, uint32_t off) {
    const int side = static_cast<int>(16 * scale);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int tx = static_cast<int>(x / scale), ty = static_cast<int>(y / scale);
            picture->Put(left + x, top + y, ((tx / 4) + (ty / 4)) % 2 == 0 ? on : off);
        }
    }
}

TEST(StandInPattern, FindsTheCheckerAtAnyScaleAndTellsItFromMeantPictures) {
    struct Case {
        const char* what;
        double scale;  // 0: no checker
        uint32_t on, off;
        bool found;
    };
    const Case cases[] = {
        {"page 1's green on dark grey, as drawn", 1, 0x60C040, 0x202020, true},
        {"stretched 12 times", 12, 0x60C040, 0x202020, true},
        {"at two and a half", 2.5, 0x808080, 0x202020, true},
        {"faint, under a translucent layer", 2, 0x58585C, 0x4C4C50, true},
        {"at half size (cells two pixels wide)", 0.5, 0xE0E0E0, 0x202020, true},
        {"no checker: a plain floor", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Picture picture(400, 300, 0x505860);
        if (c.scale > 0) DrawChecker(&picture, 37, 41, c.scale, c.on, c.off);
        EXPECT_EQ(e2e::FindStandInPattern(picture.rgba, picture.width, picture.height).found, c.found) << c.what;
    }

    // Meant pictures: stripes one way, a gradient, a grid of thin lines, letters with evenly spaced
    // stems (an "m" and "111" in a bold font).
    Picture stripes(200, 100, 0x000000);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) stripes.Put(x, y, (x / 6) % 2 ? 0xFFFFFF : 0x203040);
    }
    EXPECT_FALSE(e2e::FindStandInPattern(stripes.rgba, stripes.width, stripes.height).found) << "stripes";
    Picture gradient(256, 64, 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) gradient.Put(x, y, (uint32_t(x) << 16) | (uint32_t(y * 4) << 8) | 0x40);
    }
    EXPECT_FALSE(e2e::FindStandInPattern(gradient.rgba, gradient.width, gradient.height).found) << "gradient";
    Picture grid(256, 256, 0x909090);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            if (x % 32 < 2 || y % 32 < 2) grid.Put(x, y, 0x505050);
        }
    }
    EXPECT_FALSE(e2e::FindStandInPattern(grid.rgba, grid.width, grid.height).found) << "tile grid";
    Picture letters(200, 60, 0x000000);
    for (int y = 10; y < 40; ++y) {
        for (int x = 10; x < 190; ++x) {
            if ((x - 10) % 8 < 4 && (y < 14 || x < 100)) letters.Put(x, y, 0xFFFFFF);
        }
    }
    EXPECT_FALSE(e2e::FindStandInPattern(letters.rgba, letters.width, letters.height).found) << "stems";
}

// Every golden image of both games: the frames the routes compare, at the window's size.
std::vector<fs::path> GameGoldens() {
    std::vector<fs::path> goldens;
    for (const fs::path dir :
         {kSource / "games" / "first" / "golden", kSource / "games" / "second" / "tests" / "golden"}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() == ".png") goldens.push_back(entry.path());
        }
    }
    std::sort(goldens.begin(), goldens.end());
    return goldens;
}

TEST(GameGoldens, ShowNoStandInChecker) {
    const std::vector<fs::path> goldens = GameGoldens();
    ASSERT_GE(goldens.size(), 50u);
    for (const fs::path& path : goldens) {
        e2e::Image image;
        ASSERT_TRUE(e2e::LoadPNG(path, &image)) << path;
        const e2e::StandInPatternAt at = e2e::FindStandInPattern(image.pixels, image.width, image.height);
        EXPECT_FALSE(at.found) << path.filename().string() << " " << e2e::DescribeStandInPattern(at);
    }
}

}  // namespace
