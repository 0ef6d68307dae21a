// The in-window input and login panel: typing (whole characters, surrogate pairs), Tab, Return,
// Escape, clicks and closing on the model; then a run on a headless screen answered by posted
// window messages, drawn over the frame that was there.
#include "Files/Dialog/DialogPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Base/RunHooks.h"
#include "Files/Graphics/Graphics_FrontEndTesting.h"
#include "Files/Graphics/Window/Window.h"
#include "Platform/Timing.h"

namespace {

HostMessage Char(uint16_t unit) {
    HostMessage m;
    m.kind = HostMessageKind::Char;
    m.unit = unit;
    return m;
}
HostMessage Click(const PanelRect& r) {
    HostMessage m;
    m.kind = HostMessageKind::MouseDown;
    m.button = 1;
    m.x = r.x + r.width / 2;
    m.y = r.y + r.height / 2;
    return m;
}
void Type(DialogPanel& panel, const std::u16string& units) {
    for (char16_t unit : units) panel.Take(Char(static_cast<uint16_t>(unit)));
}
HostDialogRequest Request(HostDialogKind kind, const char* defaultText = "") {
    HostDialogRequest request;
    request.kind = kind;
    request.text = "Your name?";
    request.defaultText = defaultText;
    return request;
}

TEST(DialogPanelModel, TypedCharactersEditTheLineWholeCharactersAtATime) {
    DialogPanel panel(Request(HostDialogKind::Input, "ab"), 640, 480);
    Type(panel, u"\u00e9\U0001F600x");
    EXPECT_EQ(panel.Shown(0), "ab\xC3\xA9\xF0\x9F\x98\x80x");
    Type(panel, u"\b\b");
    EXPECT_EQ(panel.Shown(0), "ab\xC3\xA9") << "backspace takes the whole emoji";
    Type(panel, u"\x01\t");  // control characters type nothing; one line: Tab stays on it
    EXPECT_EQ(panel.Focus(), 0);
    EXPECT_FALSE(panel.Done());
    Type(panel, u"\r");
    ASSERT_TRUE(panel.Done());
    const HostDialogAnswer answer = panel.Answer();
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, "ab\xC3\xA9");
    Type(panel, u"zz");
    EXPECT_EQ(panel.Answer().text, "ab\xC3\xA9") << "nothing after the answer";
}

TEST(DialogPanelModel, EscapeCancelButtonAndClosingAnswerCancel) {
    struct Case {
        const char* how;
        bool closed;
    } cases[] = {{"escape", false}, {"cancel", false}, {"close", true}};
    for (const Case& c : cases) {
        DialogPanel panel(Request(HostDialogKind::Input, "kept?"), 640, 480);
        const std::string how = c.how;
        if (how == "escape") Type(panel, u"\x1b");
        if (how == "cancel") panel.Take(Click(panel.cancel));
        if (how == "close") panel.Take(HostMessage{.kind = HostMessageKind::Close});
        ASSERT_TRUE(panel.Done()) << c.how;
        EXPECT_FALSE(panel.Answer().ok) << c.how;
        EXPECT_EQ(panel.Answer().text, "") << c.how;
        EXPECT_EQ(panel.Closed(), c.closed) << c.how;
    }
}

TEST(DialogPanelModel, LoginMasksThePasswordAndMovesBetweenItsLines) {
    HostDialogRequest request = Request(HostDialogKind::Login, "ann");
    request.defaultPassword = "pw";
    DialogPanel panel(request, 640, 480);
    ASSERT_EQ(panel.FieldCount(), 2);
    Type(panel, u"e\t\u00fc1");
    EXPECT_EQ(panel.Focus(), 1);
    EXPECT_EQ(panel.Shown(0), "anne");
    EXPECT_EQ(panel.Shown(1), "****") << "one star a character";
    panel.Take(Click(panel.fields[0]));
    EXPECT_EQ(panel.Focus(), 0);
    panel.Take(Click(panel.ok));
    const HostDialogAnswer answer = panel.Answer();
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, "anne");
    EXPECT_EQ(answer.password,
              "pw\xC3\xBC"
              "1");
}

TEST(DialogPanelModel, ThePanelFitsTheScreenCentred) {
    for (auto [width, height] : {std::pair{640, 480}, std::pair{200, 150}, std::pair{1920, 1080}}) {
        DialogPanel panel(Request(HostDialogKind::Login), width, height);
        EXPECT_GE(panel.box.x, 0);
        EXPECT_LE(panel.box.x + panel.box.width, width);
        EXPECT_LE(panel.box.y + panel.box.height, height);
        EXPECT_NEAR(panel.box.x * 2 + panel.box.width, width, 1);
        for (const PanelRect* r : {&panel.prompt, &panel.fields[0], &panel.fields[1], &panel.ok, &panel.cancel}) {
            EXPECT_TRUE(panel.box.Contains(r->x, r->y) && panel.box.Contains(r->x + r->width - 1, r->y + r->height - 1))
                << width;
        }
        EXPECT_LE(panel.ok.x + panel.ok.width, panel.cancel.x);
    }
}

// A message has OK alone and a question Yes and No, and neither takes typing: what each key and
// click answers.
TEST(DialogPanelModel, MessagesAndQuestionsAnswerWithoutEditLines) {
    struct Case {
        HostDialogKind kind;
        const char* how;
        bool done, ok;
    };
    const Case cases[] = {
        {HostDialogKind::Message, "escape", true, true},   {HostDialogKind::Message, "cancel", false, false},
        {HostDialogKind::Message, "return", true, true},   {HostDialogKind::Question, "escape", true, false},
        {HostDialogKind::Question, "cancel", true, false}, {HostDialogKind::Question, "ok", true, true},
    };
    for (const Case& c : cases) {
        DialogPanel panel(Request(c.kind), 640, 480);
        EXPECT_EQ(panel.FieldCount(), 0);
        Type(panel, u"ab\b\t");
        EXPECT_FALSE(panel.Done()) << "typing answers nothing";
        const std::string how = c.how;
        if (how == "escape") Type(panel, u"\x1b");
        if (how == "return") Type(panel, u"\r");
        if (how == "cancel") panel.Take(Click(panel.cancel));
        if (how == "ok") panel.Take(Click(panel.ok));
        EXPECT_EQ(panel.Done(), c.done) << c.how;
        EXPECT_EQ(panel.Answer().ok, c.ok) << c.how;
        EXPECT_EQ(panel.Answer().text, "") << c.how;
    }
}

// On the headless screen: posted messages answer a run, the panel covers only its box, and a close
// is handed on to the game.
class DialogPanelRun : public FrontEndTest {
protected:
    void TearDown() override {
        Timing_SetMessagePump(nullptr);
        HostWindow_DiscardMessages();
        g_RunState = RunState{};
        FrontEndTest::TearDown();
    }
};

// The player's input as it arrives while the panel waits for it: one message each time the wait
// pumps the game's message loop, as the runner's pump does. Should the panel never answer, a
// Return posted straight to the queue ends it after a while, so that the case fails, not hangs.
std::vector<HostMessage> g_arriving;
size_t g_arrived = 0;
int g_pumps = 0;
void ArrivingInput() {
    if (g_arrived < g_arriving.size()) {
        HostWindow_Post(g_arriving[g_arrived++]);
    } else if (++g_pumps >= 200) {
        if (g_pumps == 200) HostWindow_Post(Char('\r'));
        return;
    }
    Window_ProcessMessages();
}

TEST_F(DialogPanelRun, InputThatArrivesWhileThePanelWaitsAnswersIt) {
    End_Frame(false);
    HostMessage keyDown{.kind = HostMessageKind::KeyDown, .key = 'H'};
    HostMessage keyUp{.kind = HostMessageKind::KeyUp, .key = 'H'};
    g_arriving = {keyDown, Char('h'), keyUp, Char('i'), Char('!'), Char('\b'), Char('\r')};
    g_arrived = 0;
    g_pumps = 0;
    Timing_SetMessagePump(ArrivingInput);
    const HostDialogAnswer answer = DialogPanel_Run(Request(HostDialogKind::Input));
    EXPECT_EQ(g_arrived, g_arriving.size());
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, "hi");
    EXPECT_FALSE(g_RunState.quitReceived);
    ASSERT_TRUE(Start_Frame());
}

// Closing the window (a termination signal arrives as a close too) while the panel waits cancels
// it, and the game's window procedure hears it: the game ends.
TEST_F(DialogPanelRun, ClosingTheWindowWhileThePanelWaitsCancelsItAndEndsTheGame) {
    End_Frame(false);
    g_RunState.running = true;
    g_arriving = {Char('x'), HostMessage{.kind = HostMessageKind::Close}};
    g_arrived = 0;
    g_pumps = 0;
    Timing_SetMessagePump(ArrivingInput);
    const HostDialogAnswer answer = DialogPanel_Run(Request(HostDialogKind::Login));
    EXPECT_EQ(g_arrived, g_arriving.size());
    EXPECT_FALSE(answer.ok) << "answered by the close, not by the Return that stands in for a hang";
    EXPECT_TRUE(g_RunState.quitReceived);
    EXPECT_FALSE(g_RunState.running);
    ASSERT_TRUE(Start_Frame());
}

TEST_F(DialogPanelRun, PostedTypingAnswersThePanel) {
    Draw_Clear(0xFF0000FFu);
    End_Frame(false);
    for (char16_t c : std::u16string(u"hi\r")) HostWindow_Post(Char(static_cast<uint16_t>(c)));
    const HostDialogAnswer answer = DialogPanel_Run(Request(HostDialogKind::Input));
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, "hi");
    ASSERT_TRUE(Start_Frame());
}

TEST_F(DialogPanelRun, TheDrawnPanelCoversOnlyItsBox) {
    Draw_Clear(0xFF0000FFu);
    DialogPanel panel(Request(HostDialogKind::Input), kScreenSize, kScreenSize);
    panel.Draw();
    ASSERT_EQ(panel.box.y, 0) << "taller than this screen, it starts at its top";
    const std::vector<uint32_t> px = Screen();
    EXPECT_EQ(px[0], 0xFF0000FFu) << "the frame outside the panel";
    const int row = (panel.box.y + 1) * kScreenSize;
    EXPECT_EQ(px[row + panel.box.x], 0xFFC0C0C0u) << "the panel's frame";
    EXPECT_EQ(px[row + panel.box.x + 1], 0xFF303030u) << "the panel's back";
    EXPECT_EQ(px[row + panel.box.x + panel.box.width - 1], 0xFFC0C0C0u) << "the frame's right edge";
    ASSERT_LT(panel.box.x + panel.box.width, kScreenSize);
    EXPECT_EQ(px[row + panel.box.x + panel.box.width], 0xFF0000FFu) << "beside the panel";
    EXPECT_EQ(px[row + panel.box.x - 1], 0xFF0000FFu) << "before the panel";
    EXPECT_EQ(px[panel.box.x + 3], 0xFFC0C0C0u) << "the frame's top edge";
}

TEST_F(DialogPanelRun, ClosingTheWindowCancelsAndReachesTheGame) {
    End_Frame(false);
    g_RunState.running = true;
    HostWindow_Post(Char('x'));
    HostWindow_Post(HostMessage{.kind = HostMessageKind::Close});
    const HostDialogAnswer answer = DialogPanel_Run(Request(HostDialogKind::Login));
    EXPECT_FALSE(answer.ok);
    // The game's window procedure heard the close and met the quit it posts: the game ends.
    EXPECT_TRUE(g_RunState.quitReceived) << "the close was passed on";
    EXPECT_FALSE(g_RunState.running);
    ASSERT_TRUE(Start_Frame());
}

}  // namespace
