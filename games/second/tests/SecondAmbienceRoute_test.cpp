// test-timeout: 900
// test-runs: apart
// The rooms' weather and skies as a player sees them, in build/bin/second-game offscreen and in a
// window: the main menu's rain under the sky while the train's timeline lifts the darkening, and
// a walk in the sky dock under its drifting sky with its sleet, dust and wisps. No run prints an
// error; the pictures at chosen frames match their golden images; the menu's entries stand apart
// from its even sky, and neither room of the walk is a dark picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "games/second/testing/SecondGameRun.h"

namespace {

using namespace secondgame::runs;

// The mean blue of sampled pixels: the darkening layer is blue over a sky whose blue is 96.
double MeanBlue(const fs::path& shot) {
    e2e::Image image;
    if (!e2e::LoadPNG(shot, &image)) return -1;
    double sum = 0;
    int sampled = 0;
    for (size_t i = 0; i + 4 <= image.pixels.size(); i += 4 * 37, ++sampled) sum += image.pixels[i + 2];
    return sampled ? sum / sampled : -1;
}

// Relative luminance of a pixel, from 0 (black) to 1 (white).
double Luminance(const uint8_t* rgb) {
    auto linear = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

// How far apart two luminances read: 1 the same, 21 black on white.
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The luminances of a picture's pixels in [x0, x1) x [y0, y1), sorted.
std::vector<double> Luminances(const e2e::Image& image, int x0, int y0, int x1, int y1) {
    std::vector<double> values;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x)
            values.push_back(Luminance(&image.pixels[(static_cast<size_t>(y) * image.width + x) * 4]));
    }
    std::sort(values.begin(), values.end());
    return values;
}

double Quantile(const std::vector<double>& sorted, double q) {
    return sorted.empty() ? -1 : sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))];
}

// The main menu as a person reads it: the sky round the entries (oMenu at 860, 540, an entry every
// 32 pixels), how much it varies there, and each entry's text, the pixel of its line that stands
// farthest from the sky (the selected entry is white, the others dark grey).
struct MenuLook {
    double sky = -1, spread = -1;
    std::vector<double> entries;
};

MenuLook LookAtMenu(const fs::path& shot, int entries) {
    MenuLook look;
    e2e::Image image;
    if (!e2e::LoadPNG(shot, &image)) return look;
    const std::vector<double> around = Luminances(image, 560, 400, 1360, 780);
    look.sky = Quantile(around, 0.5);
    look.spread = Quantile(around, 0.9) - Quantile(around, 0.1);
    for (int i = 0; i < entries; ++i) {
        double text = look.sky;
        for (double value : Luminances(image, 860, 540 + 32 * i, 1100, 568 + 32 * i)) {
            if (std::fabs(value - look.sky) > std::fabs(text - look.sky)) text = value;
        }
        look.entries.push_back(text);
    }
    return look;
}

class SecondParallaxRoute : public ::testing::TestWithParam<e2e::Display> {
protected:
    void SetUp() override {
        if (GetParam() == e2e::Display::Window && !e2e::WindowAvailable()) GTEST_SKIP() << "no display";
    }
};

// 600 frames of the main menu: rain falls, and by the last moment of the train (frame 422) the
// sky's darkening is gone from the picture.
TEST_P(SecondParallaxRoute, TheMenuSkyClearsUnderTheRain) {
    e2e::RunOptions options;
    options.display = GetParam();
    options.frameLimit = 600;
    options.timeoutSeconds = 300;
    options.extraEnvironment = {"RUNNER_TEST_SHOTS=40,200,500", e2e::PixelsAroundShots({40, 200, 500}, kShotWarmUp)};
    e2e::RunResult run = Play(options, Variant(GetParam()));
    e2e::Expectations expected;
    expected.refuseStandInPattern = true;
    expected.iniFile = "savedata.ini";
    expected.screenshots = {{"shot-40.png", kGolden / "menu-sky-40.png"},
                            {"shot-200.png", kGolden / "menu-sky-200.png"},
                            {"shot-500.png", kGolden / "menu-sky-500.png"}};
    EXPECT_EQ(e2e::Join(e2e::CheckRun(run, expected, UpdateGolden() && GetParam() == e2e::Display::Offscreen)), "")
        << run.output;
    EXPECT_GT(MeanBlue(run.saveArea / "shot-200.png"), 120) << "darkened at 0.7";
    const double clear = MeanBlue(run.saveArea / "shot-500.png");
    EXPECT_GT(clear, 90);
    EXPECT_LT(clear, 110) << "the sky alone";
    // Under every darkening the entries read at a glance: an even sky, the white entry lighter than
    // it and the dark grey ones darker, each apart from it, and the selected white one standing out
    // the most, by a clear margin (no one sky puts both white and dark grey much beyond 3 to 1, so
    // the dark grey ones get a little less than that).
    for (const char* shot : {"shot-40.png", "shot-200.png", "shot-500.png"}) {
        const MenuLook look = LookAtMenu(run.saveArea / shot, 3);
        if (look.entries.size() != 3u) {
            ADD_FAILURE() << "no picture " << shot;
            continue;
        }
        EXPECT_LT(look.spread, 0.02) << shot << ": a busy sky round the menu";
        EXPECT_GT(look.entries[0], look.sky) << shot << ": the selected entry";
        const double selected = Contrast(look.entries[0], look.sky);
        EXPECT_GE(selected, 3.5) << shot << ": the selected entry on a sky of " << look.sky;
        for (size_t i = 1; i < look.entries.size(); ++i) {
            const double contrast = Contrast(look.entries[i], look.sky);
            EXPECT_LT(look.entries[i], look.sky) << shot << ": entry " << i;
            EXPECT_GE(contrast, 2.2) << shot << ": entry " << i << " at " << look.entries[i] << " on a sky of "
                                     << look.sky;
            EXPECT_GE(selected, 1.3 * contrast) << shot << ": entry " << i << " reads as plainly as the selected one";
        }
    }
    EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Displays, SecondParallaxRoute,
                         ::testing::Values(e2e::Display::Offscreen, e2e::Display::Window),
                         [](const ::testing::TestParamInfo<e2e::Display>& info) {
                             return std::string(info.param == e2e::Display::Window ? "Window" : "Offscreen");
                         });

class SecondAmbienceRoute : public SecondParallaxRoute {};

// "Continue" from a save in the sky dock and 300 frames of walking there, on through its door into
// the dock building (the pictures at 220 and 340).
TEST_P(SecondAmbienceRoute, AWalkInTheSkyDock) {
    e2e::RunOptions options;
    options.display = GetParam();
    options.recording = kBuild / "second" / "skydock-walk.rec";
    options.frameLimit = 360;
    options.timeoutSeconds = 300;
    options.extraEnvironment = {"RUNNER_TEST_SHOTS=120,220,340", e2e::PixelsAroundShots({120, 220, 340}, kShotWarmUp)};
    options.saveFiles.push_back({"savedata.ini",
                                 "[2]\r\nR=\"7.000000\"\r\n[1]\r\nA=\"1.000000\"\r\n"
                                 "[settings]\r\nresWidth=\"854.000000\"\r\nresHeight=\"480.000000\"\r\n"});
    e2e::RunResult run = Play(options, Variant(GetParam()));
    e2e::Expectations expected;
    expected.refuseStandInPattern = true;
    expected.screenshots = {{"shot-120.png", kGolden / "skydock-walk-120.png"},
                            {"shot-220.png", kGolden / "skydock-walk-220.png"},
                            {"shot-340.png", kGolden / "skydock-walk-340.png"}};
    EXPECT_EQ(e2e::Join(e2e::CheckRun(run, expected, UpdateGolden() && GetParam() == e2e::Display::Offscreen)), "")
        << run.output;
    // Neither room is a dark picture with the player alone in it: the lights leave at least half of
    // each picture a floor a person sees.
    for (const char* shot : {"shot-120.png", "shot-220.png", "shot-340.png"}) {
        e2e::Image image;
        EXPECT_TRUE(e2e::LoadPNG(run.saveArea / shot, &image)) << shot;
        EXPECT_GT(Quantile(Luminances(image, 0, 0, image.width, image.height), 0.5), 0.08) << shot;
    }
    EXPECT_EQ(run.output.find("ERROR!!!"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Displays, SecondAmbienceRoute,
                         ::testing::Values(e2e::Display::Offscreen, e2e::Display::Window),
                         [](const ::testing::TestParamInfo<e2e::Display>& info) {
                             return std::string(info.param == e2e::Display::Window ? "Window" : "Offscreen");
                         });

}  // namespace
