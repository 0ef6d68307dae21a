// The error box's buttons, answered by the test hook of the host layer.
#include "Files/Debug/ErrorDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "host/clipboard/Clipboard.h"
#include "host/dialog/ErrorDialog.h"
#include "host/window/Window.h"
#include "tests/support/RunnerTest.h"

namespace {

// The answers the box gives, in turn, and what it was shown each time.
struct Script {
    std::vector<int> answers;
    std::vector<std::string> texts;
    std::vector<std::vector<int>> offered;
};
Script g_script;

int Answer(const char* text, const int* buttons, int count) {
    g_script.texts.push_back(text);
    g_script.offered.emplace_back(buttons, buttons + count);
    if (g_script.answers.empty()) return kHostErrorAbort;
    const int answer = g_script.answers.front();
    g_script.answers.erase(g_script.answers.begin());
    return answer;
}

class ErrorBox : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        g_script = Script{};
        HostWindow_ChooseDriver(true);
        ASSERT_TRUE(HostWindow_InitVideo());
        HostErrorDialog_SetTestAnswer(Answer);
    }
    void TearDown() override { HostErrorDialog_SetTestAnswer(nullptr); }
};

TEST_F(ErrorBox, AnErrorThatCannotBeIgnoredOffersCopyClearAndAbortOnly) {
    g_script.answers = {kHostErrorIgnore, kHostErrorAbort};
    EXPECT_EQ(ErrorDialog_Show(ErrorForm{"report", false}), 1);
    ASSERT_EQ(g_script.offered.size(), 2u) << "Ignore is not one of its buttons: the box stays";
    EXPECT_EQ(g_script.offered[0], (std::vector<int>{kHostErrorAbort, kHostErrorCopy, kHostErrorClear}));

    g_script = Script{};
    g_script.answers = {kHostErrorIgnore};
    EXPECT_EQ(ErrorDialog_Show(ErrorForm{"report", true}), 0);
    EXPECT_EQ(g_script.offered[0],
              (std::vector<int>{kHostErrorAbort, kHostErrorIgnore, kHostErrorCopy, kHostErrorClear}));
}

TEST_F(ErrorBox, CopyPutsTheTextOnTheClipboardAndClearLeavesNothingToCopy) {
    ASSERT_TRUE(HostClipboard_SetText("before"));
    g_script.answers = {kHostErrorClear, kHostErrorCopy, kHostErrorIgnore};
    EXPECT_EQ(ErrorDialog_Show(ErrorForm{"the report", true}), 0);
    EXPECT_EQ(g_script.texts, (std::vector<std::string>{"the report", " ", " "}));
    EXPECT_EQ(HostClipboard_GetText(), "before");

    g_script = Script{};
    g_script.answers = {kHostErrorCopy, kHostErrorAbort};
    EXPECT_EQ(ErrorDialog_Show(ErrorForm{"the report", true}), 1);
    EXPECT_EQ(g_script.texts, (std::vector<std::string>{"the report", "the report"})) << "shown again after Copy";
    EXPECT_EQ(HostClipboard_GetText(), "the report");
}

// With the break switch on and no debugger attached, the box still runs and the game goes on.
TEST_F(ErrorBox, BreakOnErrorWithoutADebuggerDoesNotEndTheGame) {
    ErrorDialog_SetBreakOnError(true);
    g_script.answers = {kHostErrorIgnore};
    EXPECT_EQ(ErrorDialog_Show(ErrorForm{"report", true}), 0);
}

// Where nobody can see a box, it answers at once as a player who does not answer.
TEST(ErrorBoxUnseen, NobodySeesTheBoxSoIgnoreWhenAllowedElseAbort) {
    HostErrorDialog_SetTestAnswer(nullptr);
    HostWindow_ChooseDriver(true);
    ASSERT_FALSE(HostErrorDialog_CanShow());
    EXPECT_EQ(ErrorDialog_Show(ErrorForm{"report", true}), 0);
    EXPECT_EQ(ErrorDialog_Show(ErrorForm{"report", false}), 1);
}

}  // namespace
