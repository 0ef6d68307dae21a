/*
 * Feeds short ini texts to Options_ReadIni and checks the settings they change. Those settings are
 * global, so the fixture puts the command line, the sleep margin and the orientation defaults back
 * around the tests.
 */
#include "Files/Option/Options.h"

#include <gtest/gtest.h>

#include "Files/File/IniFile.h"
#include "Files/Runner/CommandLine.h"
#include "Platform/Timing.h"

namespace {

class OptionsIni : public ::testing::Test {
protected:
    void SetUp() override {
        CommandLine_ResetForTests();
        // 10 serves as a recognisable earlier value: finding it again shows that the reader left
        // the margin alone.
        Timing_SleepMargin = 10;
    }
    void TearDown() override {
        CommandLine_ResetForTests();
        Timing_SleepMargin = 10;
        g_IniDefaults = IniDefaults{};
    }
    void Read(const char* text) {
        IniFile ini;
        ini.SetText(text);
        Options_ReadIni(&ini);
    }
};

TEST_F(OptionsIni, SleepMarginBelowOneBecomesZero) {
    const std::pair<const char*, int> cases[] = {
        {"[Windows]\nSleepMargin=0\n", 0},
        {"[Windows]\nSleepMargin=-5\n", 0},
        {"[Windows]\nSleepMargin=25\n", 25},
        {"[Windows]\nOther=1\n", 10},
    };
    for (const auto& [text, margin] : cases) {
        // Needed for the last case, which expects an untouched 10 and would otherwise find the 25
        // of the case before it.
        Timing_SleepMargin = 10;
        Read(text);
        EXPECT_EQ(Timing_SleepMargin, margin) << text;
    }
}

TEST_F(OptionsIni, VertexBufferMethodUnlessTheCommandLineChoseOne) {
    struct Case {
        const char* text;
        bool single, none;
    };
    const Case cases[] = {
        {"[Windows]\nVertexBufferMethod=0\n", true, false},
        {"[Windows]\nVertexBufferMethod=1\n", false, false},
        {"[Windows]\nVertexBufferMethod=2\n", false, true},
        {"[Windows]\nVertexBufferMethod=7\n", true, false},
    };
    // Method 7 is unknown, so its row shows the state after the reset: single buffer on, no buffer
    // off.
    for (const Case& c : cases) {
        CommandLine_ResetForTests();
        Read(c.text);
        EXPECT_EQ(g_CommandLine.singleBuffer, c.single) << c.text;
        EXPECT_EQ(g_CommandLine.noBuffer, c.none) << c.text;
    }
    CommandLine_ResetForTests();
    // The switch marks the method as chosen, so the file's 1, which would clear both flags, is
    // ignored. The sync key has its own guard and still applies.
    CommandLine_Parse({"-novb"});
    Read("[Windows]\nVertexBufferMethod=1\nAlternateSyncMethod=1\n");
    EXPECT_TRUE(g_CommandLine.singleBuffer);
    EXPECT_TRUE(g_CommandLine.noBuffer);
    EXPECT_TRUE(g_CommandLine.manualVsync);
}

TEST_F(OptionsIni, DefaultSectionOrientationDebugAndTrace) {
    Read("[DEFAULT]\nOrientLandscape=True\nOrientPortrait=False\nOrientPortraitFlipped=7\nDebug=1\nTrace=1\n");
    EXPECT_EQ(g_IniDefaults.orientLandscape, 1);
    EXPECT_EQ(g_IniDefaults.orientPortrait, 0);
    EXPECT_EQ(g_IniDefaults.orientPortraitFlipped, 1);
    EXPECT_EQ(g_CommandLine.debugOverlay, 2u);
    EXPECT_TRUE(g_CommandLine.trace);
    // A zero Debug turns nothing off; a missing key keeps the earlier value.
    Read("[DEFAULT]\nDebug=0\n");
    EXPECT_EQ(g_CommandLine.debugOverlay, 2u);
    EXPECT_EQ(g_IniDefaults.orientLandscape, 1);
}

}  // namespace
