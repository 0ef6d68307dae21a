#include "Files/Runner/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Files/Base/CapturedConsole.h"
#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/File/CommandLineParameters.h"
#include "Files/File/IniFile.h"
#include "Files/Option/Options.h"
#include "Files/Option/GameFileOptions.h"
#include "Platform/Timing.h"

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        CommandLine_ResetForTests();
        Timing_SleepMargin = 10;
    }
    void TearDown() override {
        CommandLine_ResetForTests();
        Timing_SleepMargin = 10;
        g_Headless = false;
        g_ShowErrorDialogs = true;
    }
};

TEST_F(CommandLineTest, SplitKeepsQuotedSpacesAndJoinsQuotesInsideTokens) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"runner -game \"a b.win\"", {"runner", "-game", "a b.win"}},
        {"-game\"a b.win\" -noaudio",
         {"-game"
          "a b.win",
          "-noaudio"}},
        {"  a\tb\r\nc  ", {"a", "b", "c"}},
        {"a\xC3\xA9z", {"a", "z"}},          // bytes above 0x7F separate outside quotes
        {"\"a\xC3\xA9z\"", {"a\xC3\xA9z"}},  // and are kept inside them
        {"\"\"", {""}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandLine_Split(c.text), c.tokens) << c.text;
    EXPECT_EQ(CommandLine_Split(std::string(5000, 'x'))[0].size(), kCommandLineTokenLimit);
}

TEST_F(CommandLineTest, SwitchesSetTheirSettings) {
    CommandLine_Parse({"/bin/runner", "-game",   "a b.win",   "-noerrors", "-headless",  "-noaudio",     "-inawindow",
                       "-record",     "rec.bin", "-steam",    "-game",     "second.win", "-profiledump", "p.txt",
                       "7",           "-exit",   "first.win", "-unknown",  "-multivb",   "-manualvsync"});
    EXPECT_EQ(g_CommandLine.gameFile, "second.win");  // the second -game wins
    EXPECT_EQ(g_CommandLine.exitGame, "first.win");
    EXPECT_FALSE(g_ShowErrorDialogs);
    EXPECT_TRUE(g_Headless);
    EXPECT_TRUE(g_CommandLine.noAudio);
    EXPECT_TRUE(g_CommandLine.inAWindow);
    EXPECT_TRUE(g_CommandLine.record);
    EXPECT_EQ(g_CommandLine.recordFile, "rec.bin");
    EXPECT_TRUE(g_CommandLine.steam);
    EXPECT_EQ(g_CommandLine.profileDumpFile, "p.txt");
    EXPECT_EQ(g_CommandLine.profileDumpCount, 7);
    EXPECT_TRUE(g_CommandLine.vertexBufferMethodGiven);
    EXPECT_FALSE(g_CommandLine.singleBuffer);
    EXPECT_TRUE(g_CommandLine.manualVsync);
    // Every token is a parameter, the program first, unknown ones included.
    EXPECT_EQ(CommandLine_Parameters().front(), "/bin/runner");
    EXPECT_EQ(CommandLine_Parameters().size(), 20u);
    EXPECT_EQ(CommandLine_Parameters()[17], "-unknown");
    EXPECT_EQ(g_CommandLine.unknownSwitches, std::vector<std::string>{"-unknown"});

    // The next parse resets what a game life must not inherit and keeps the rest.
    CommandLine_Parse({"-game", "x.win"});
    EXPECT_FALSE(g_CommandLine.noAudio);
    EXPECT_FALSE(g_CommandLine.record);
    EXPECT_TRUE(g_CommandLine.steam);
    EXPECT_EQ(CommandLine_Parameters().size(), 2u);
    EXPECT_TRUE(g_CommandLine.unknownSwitches.empty());
}

TEST_F(CommandLineTest, OnlyWordsAfterADashCountAsUnknownSwitches) {
    // Arguments of known switches, the launch text, plain words and numbers are left alone.
    CommandLine_Parse({"/bin/runner", "-game", "-odd name.win", "-sleepmargin", "-5", "revivivu://x", "plain", "-7",
                       "-", "-fullscreen", "-Game"});
    EXPECT_EQ(g_CommandLine.gameFile, "-odd name.win");
    EXPECT_EQ(g_CommandLine.unknownSwitches, (std::vector<std::string>{"-fullscreen", "-Game"}));
}

TEST_F(CommandLineTest, UsageNamesTheProgramTheGameFileAndTheCommonSwitches) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/game/bin/test-game", "usage: test-game -game FILE "},
        {"runner", "usage: runner -game FILE "},
        {"-game", "usage: runner -game FILE "},  // a restart's tokens name no program
        {"", "usage: runner -game FILE "},
    };
    for (const auto& [program, start] : cases) {
        std::string usage = CommandLine_Usage(program);
        EXPECT_EQ(usage.rfind(start, 0), 0u) << usage;
        for (const char* common : {"-headless", "-noaudio", "-inawindow", "-debugoutput FILE"}) {
            EXPECT_NE(usage.find(common), std::string::npos) << common;
        }
        EXPECT_EQ(usage.back(), '\n');
    }
}

TEST_F(CommandLineTest, TheHelpListsExactlyTheSwitchesTheParserHandles) {
    std::vector<std::string> listed;
    for (const CommandLineSwitch& row : CommandLine_Switches()) listed.push_back(row.name);
    EXPECT_EQ(listed, CommandLine_SwitchNamesHandled());

    const std::string help = CommandLine_Help("/usr/bin/runner");
    EXPECT_EQ(help.rfind("usage: runner -game FILE", 0), 0u) << help;
    EXPECT_NE(help.find("\n  -profiledump FILE SECONDS "), std::string::npos) << help;
    EXPECT_NE(help.find("\n  revivivu:TEXT "), std::string::npos) << help;

    // Only the help and version switches ask for them, and no parse keeps the answer of another.
    CommandLine_Parse({"runner", "-h"});
    EXPECT_TRUE(g_CommandLine.helpAsked);
    CommandLine_Parse({"runner", "--version"});
    EXPECT_FALSE(g_CommandLine.helpAsked);
    EXPECT_TRUE(g_CommandLine.versionAsked);
    CommandLine_Parse({"runner", "-game", "--help", "-H"});
    EXPECT_FALSE(g_CommandLine.helpAsked);
    EXPECT_FALSE(g_CommandLine.versionAsked);
    EXPECT_EQ(g_CommandLine.gameFile, "--help");
}

// The help's argument names are the parser's: a switch shown with N words reads N tokens, so
// given one token fewer it reports its argument missing, and given N it does not.
TEST_F(CommandLineTest, EachSwitchReadsAsManyArgumentsAsTheHelpNames) {
    for (const CommandLineSwitch& row : CommandLine_Switches()) {
        const std::string name = row.name;
        if (name.back() == ':') continue;  // the launch text is glued to its switch
        size_t words = 0;
        if (row.argument) {
            std::istringstream in(row.argument);
            for (std::string word; in >> word;) ++words;
        }
        for (size_t given : {words == 0 ? size_t{0} : words - 1, words}) {
            std::vector<std::string> tokens = {"runner", name};
            // Names no file of the test folder: -output and -debugoutput write to theirs.
            for (size_t i = 0; i < given; ++i) tokens.push_back("/nonexistent/" + std::to_string(i + 1));
            CommandLine_Parse(tokens);
            const bool missing = g_CommandLine.switchWithoutArgument == name;
            EXPECT_EQ(missing, given < words) << name << " given " << given << " of " << words;
            Console_SetOutputFile(nullptr);
            Console_SetDebugOutputFile(nullptr);
            CommandLine_ResetForTests();
        }
    }
}

TEST_F(CommandLineTest, DebugCountsOnlyBeforeAGameFileIsKnown) {
    CommandLine_Parse({"-debug", "-game", "a.win"});
    EXPECT_EQ(g_CommandLine.debugOverlay, 2u);
    CommandLine_Parse({"-game", "a.win", "-debug"});
    EXPECT_EQ(g_CommandLine.debugOverlay, 0u);
    CommandLine_Parse({"-audiodebug"});
    EXPECT_EQ(g_CommandLine.debugOverlay, 0x10u);
}

TEST_F(CommandLineTest, PlayerLaunchTextLosesItsSchemeAndOneTrailingSlash) {
    const std::pair<const char*, const char*> cases[] = {
        {"revivivu://abc/", "abc"},
        {"revivivu:abc", "abc"},
        {"revivivu://a/b//", "a/b/"},
        {"revivivu:", ""},
    };
    for (const auto& [token, expected] : cases) {
        CommandLine_Parse({token});
        ASSERT_TRUE(g_CommandLine.launchArguments) << token;
        EXPECT_EQ(*g_CommandLine.launchArguments, expected) << token;
    }
}

TEST_F(CommandLineTest, AMissingArgumentIsEmptyAndOverlongTokensAreCut) {
    CommandLine_Parse({"-game"});
    EXPECT_EQ(g_CommandLine.gameFile, "");
    std::vector<std::string> many(150, "-noaudio");
    many.push_back("-game");
    many.push_back(std::string(5000, 'g'));
    CommandLine_Parse(many);
    EXPECT_EQ(CommandLine_Parameters().size(), kCommandLineParameterLimit);
    EXPECT_EQ(g_CommandLine.gameFile->size(), kCommandLineTokenLimit);
}

// -httptimeout takes whole seconds within its bounds and is kept to the next life; anything else
// is ignored with a line, the value before it left.
TEST_F(CommandLineTest, HttpTimeLimitTakesWholeSecondsWithinItsBounds) {
    const struct {
        const char* text;
        int32_t seconds;
        bool ignored;
    } cases[] = {{"7", 7, false},    {"1", 1, false}, {"86400", 86400, false}, {"0", 5, true},
                 {"86401", 5, true}, {"-3", 5, true}, {"2.5", 5, true},        {"ten", 5, true}};
    CommandLine_Parse({});
    EXPECT_EQ(g_CommandLine.httpTimeLimitSeconds, 0);
    for (const auto& c : cases) {
        ConsoleCapture console(ReleaseConsole);
        CommandLine_Parse({"-httptimeout", "5"});
        CommandLine_Parse({"-game", "g.win", "-httptimeout", c.text});
        EXPECT_EQ(g_CommandLine.httpTimeLimitSeconds, c.seconds) << c.text;
        EXPECT_EQ(console.Count("-httptimeout takes whole seconds from 1 to 86400"), c.ignored ? 1 : 0) << c.text;
    }
    CommandLine_Parse({"-game", "g.win"});
    EXPECT_EQ(g_CommandLine.httpTimeLimitSeconds, 5);
}

// The sleep margin: -sleepmargin beats options.ini, and the options chunk's "@@SleepMargin" beats both.
TEST_F(CommandLineTest, SleepMarginOrderOfSources) {
    IniFile ini;
    ini.SetText("[Windows]\nSleepMargin=20\n");
    CommandLine_Parse({"-sleepmargin", "5"});
    Options_ReadIniWindows(&ini);
    EXPECT_EQ(Timing_SleepMargin, 5);

    CommandLine_ResetForTests();
    CommandLine_Parse({});
    Options_ReadIniWindows(&ini);
    EXPECT_EQ(Timing_SleepMargin, 20);

    OptionsChunk chunk;
    chunk.newLayout = true;
    chunk.version = 2;
    chunk.constants = {{"@@SleepMargin", "3"}};
    ASSERT_TRUE(Options_Load(chunk, false, false));
    EXPECT_EQ(Timing_SleepMargin, 3);
    EXPECT_TRUE(g_Options.constantNames.empty());
}

TEST_F(CommandLineTest, GameChangeRestartsWithTheNamesAsTokens) {
    // A name holding quotes and switches stays one name: it is never re-split.
    const std::string tricky = "my \"game\" -output /tmp/x.win";
    ASSERT_TRUE(CommandLine_RequestGameChange(tricky, "first.win", ""));
    EXPECT_TRUE(CommandLine_GameChangePending());
    std::vector<std::string> next;
    ASSERT_TRUE(CommandLine_BuildRestart(next));
    EXPECT_EQ(next, (std::vector<std::string>{"-game", tricky, "-exit", "first.win"}));
    EXPECT_TRUE(g_CommandLine.launched);
    EXPECT_FALSE(CommandLine_GameChangePending());

    // The launched game ends: back to the game that started it, with the abort state cleared.
    CommandLine_Parse(next);
    g_ErrorAborting = true;
    ASSERT_TRUE(CommandLine_BuildRestart(next));
    EXPECT_EQ(next, (std::vector<std::string>{"-game", "first.win"}));
    EXPECT_FALSE(g_CommandLine.launched);
    EXPECT_FALSE(g_ErrorAborting);

    // That game ends with nothing pending: the process ends.
    CommandLine_Parse(next);
    EXPECT_FALSE(CommandLine_BuildRestart(next));
}

TEST_F(CommandLineTest, GameChangeRefusesNamesThatClimbOutOfTheirFolder) {
    for (const char* name : {"../other.win", "games/../../x.win", "a\\..\\b.win", ".."}) {
        EXPECT_FALSE(CommandLine_RequestGameChange(name, "", "")) << name;
    }
    EXPECT_FALSE(CommandLine_RequestGameChange("ok.win", "../back.win", ""));
    EXPECT_FALSE(CommandLine_RequestGameChange("", "", ""));
    EXPECT_FALSE(CommandLine_GameChangePending());
    EXPECT_TRUE(CommandLine_RequestGameChange("games/..hidden/x..win", "", ""));
}

}  // namespace
