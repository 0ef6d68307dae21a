/*
 * Checks the path from window messages to what scripts read. Key, Char, Mouse and Send feed
 * messages that change the pending state, Frame turns that into the frame's state, and the query
 * functions are then compared with what a script should see. An edge such as pressed or released
 * lasts one Frame, so many tests run a further one to see it vanish. Setters and clears act on
 * both states, and some checks therefore run before a Frame as well as after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Base/StartOptions.h"
#include "Files/IO/IO_Module.h"
#include "Files/IO/InputTestSupport.h"

namespace {

class InputState_ : public ::testing::Test {
protected:
    // The input state is global, so a key left down by one test would show up in the next without
    // this.
    void SetUp() override { ResetInput(); }
};

// Both edges survive although the key is already up when the frame starts, so a script polling
// once per frame does not miss a quick tap. The third Frame shows that the edges are gone one
// frame later.
TEST_F(InputState_, KeyPressedAndReleasedWithinOneFrameShowsBothEdgesButNotHeld) {
    Frame();
    Key('A', true);
    Key('A', false);
    Frame();
    EXPECT_TRUE(Keyboard_CheckPressed('A'));
    EXPECT_TRUE(Keyboard_CheckReleased('A'));
    EXPECT_FALSE(Keyboard_Check('A'));
    Frame();
    EXPECT_FALSE(Keyboard_CheckPressed('A'));
    EXPECT_FALSE(Keyboard_CheckReleased('A'));
}

// Releasing the newest key hands the current key back to the one held before it: A, then B, then A
// again, and 0 once nothing is down.
TEST_F(InputState_, CurrentKeyFallsBackToTheKeyStillHeld) {
    Key('A', true);
    Frame();
    EXPECT_EQ(IO_CurrentKey(), 'A');
    Key('B', true);
    Frame();
    EXPECT_EQ(IO_CurrentKey(), 'B');
    Key('B', false);
    Frame();
    EXPECT_EQ(IO_CurrentKey(), 'A');
    Key('A', false);
    Frame();
    EXPECT_EQ(IO_CurrentKey(), 0);
}

// One message puts two keys down. Extended 18 gives 18 and then 165, plain 18 gives 18 and then
// 164; 17 does the same with 163 and 162. The release has to lift both, or one of the pair would
// stay held.
TEST_F(InputState_, AltAndControlArriveAsGenericThenSidedKey) {
    struct Case {
        int key;
        bool extended;
        int generic, sided;
    } cases[] = {{18, true, 18, 165}, {18, false, 18, 164}, {17, true, 17, 163}, {17, false, 17, 162}};
    for (const Case& c : cases) {
        ResetInput();
        Key(c.key, true, c.extended);
        // The sided key went down last, the generic one just before it.
        EXPECT_EQ(g_PendingInput.previousKey, c.generic);
        EXPECT_EQ(g_PendingInput.currentKey, c.sided);
        Frame();
        EXPECT_TRUE(Keyboard_Check(c.generic) && Keyboard_Check(c.sided)) << c.sided;
        Key(c.key, false, c.extended);
        Frame();
        EXPECT_FALSE(Keyboard_Check(c.generic) || Keyboard_Check(c.sided)) << c.sided;
    }
    // Key 16, shift in the Windows key codes, stays generic: neither 160 nor 161 goes down with
    // it.
    ResetInput();
    Key(16, true);
    Frame();
    EXPECT_TRUE(Keyboard_Check(16));
    EXPECT_FALSE(Keyboard_Check(160) || Keyboard_Check(161));
}

TEST_F(InputState_, AutoRepeatRefreshesLastKeyButPressesOnce) {
    Key('Z', true);
    Frame();
    EXPECT_TRUE(Keyboard_CheckPressed('Z'));
    // Without this the last key would still be 'Z' from the first press, and the final check would
    // say nothing about the repeat.
    IO_SetLastKey(0);
    Key('Z', true, false, true);
    Frame();
    EXPECT_FALSE(Keyboard_CheckPressed('Z'));
    EXPECT_EQ(IO_LastKey(), 'Z');
}

// 0 and 1 are questions about the whole keyboard, not keys. For the pressed query, 0 looks only at
// this frame's edges, so it can be true while a key is held.
TEST_F(InputState_, NoKeyAndAnyKeyQueries) {
    Frame();
    EXPECT_TRUE(Keyboard_Check(0));
    EXPECT_FALSE(Keyboard_Check(1));
    EXPECT_TRUE(Keyboard_CheckPressed(0));
    Key(37, true);
    Frame();
    EXPECT_FALSE(Keyboard_Check(0));
    EXPECT_TRUE(Keyboard_Check(1));
    EXPECT_TRUE(Keyboard_CheckPressed(1));
    Frame();
    EXPECT_TRUE(Keyboard_CheckPressed(0));  // still held, but nothing went down this frame
    // 256 is the first number past the key tables, so it tests the upper bound exactly.
    for (int bad : {-1, 256, 1000}) EXPECT_FALSE(Keyboard_Check(bad));
}

// The map applies as the message arrives, so the press is stored under 65 and 37 never goes down.
// Looking up a key outside the table, such as 300, gives the same number back.
TEST_F(InputState_, KeyMapRenamesIncomingKeys) {
    IO_SetKeyMap(37, 65);
    Key(37, true);
    Frame();
    EXPECT_TRUE(Keyboard_Check(65));
    EXPECT_FALSE(Keyboard_Check(37));
    EXPECT_EQ(IO_GetKeyMap(300), 300);
    IO_SetKeyMap(38, 999);  // maps outside the key range are ignored by the message side
    Key(38, true);
    Frame();
    EXPECT_FALSE(Keyboard_Check(38));
    IO_ResetKeyMap();
    EXPECT_EQ(IO_GetKeyMap(37), 37);
}

// Enter (13) and tab (9) add nothing to the text but still count as the last character, which is
// why IO_LastChar gives 9 while the text stays "hi".
TEST_F(InputState_, TypedTextKeepsPrintableCharactersOnly) {
    for (char c : std::string("hi")) Char(uint16_t(c));
    Char(13);
    Char(9);
    Frame();
    EXPECT_EQ(IO_GetKeyboardString(), "hi");
    EXPECT_EQ(IO_LastChar(), 9);
    // Two backspaces remove "hi" and the third meets an empty string. The units D83D and DE00 then
    // join into U+1F600, four bytes in UTF-8, and E9 becomes the two bytes C3 A9.
    Char(8);
    Char(8);
    Char(8);  // backspace on an empty string does nothing
    Char(0xD83D);
    Char(0xDE00);  // one astral character as two UTF-16 units
    Char(0xE9);
    Frame();
    EXPECT_EQ(IO_GetKeyboardString(), "\xF0\x9F\x98\x80\xC3\xA9");
}

// A full text is dropped as a whole, not shifted by one: after kIOStringRestart characters the
// next one stands alone.
TEST_F(InputState_, FullTextRestartsWithTheNewestCharacter) {
    for (int i = 0; i < kIOStringRestart; ++i) Char('x');
    Frame();
    EXPECT_EQ(IO_GetKeyboardString().size(), size_t(kIOStringRestart));
    Char('y');
    Frame();
    EXPECT_EQ(IO_GetKeyboardString(), "y");
}

TEST_F(InputState_, SetKeyboardStringDecodesAndLimitsToTheCapacity) {
    IO_SetKeyboardString("a\xC3\xA9");
    Frame();
    EXPECT_EQ(IO_GetKeyboardString(), "a\xC3\xA9");
    // Typing after a set appends to the new text, so the setter must reach the pending string and
    // the shared length too, not just the frame's copy.
    Char('!');
    Frame();
    EXPECT_EQ(IO_GetKeyboardString(), "a\xC3\xA9!");
    // 3000 characters are cut to one less than the capacity, which leaves room for the terminating
    // zero. No Frame runs before the check, because the setter changes the visible text at once.
    // Null clears it.
    IO_SetKeyboardString(std::string(3000, 'q').c_str());
    EXPECT_EQ(IO_GetKeyboardString().size(), size_t(kIOStringCapacity - 1));
    IO_SetKeyboardString(nullptr);
    EXPECT_EQ(IO_GetKeyboardString(), "");
}

// Unlike a key, a button that goes down and up within one frame loses its pressed edge and keeps
// only the released one. Button 0 asks for no button held, so it is true here.
TEST_F(InputState_, ShortClickShowsReleasedOnly) {
    Mouse(HostMessageKind::MouseDown, 1, 10, 10);
    Mouse(HostMessageKind::MouseUp, 1, 10, 10);
    Frame();
    EXPECT_TRUE(Mouse_CheckButtonReleased(0, 1));
    EXPECT_FALSE(Mouse_CheckButtonPressed(0, 1));
    EXPECT_FALSE(Mouse_CheckButton(0, 1));
    EXPECT_TRUE(Mouse_CheckButton(0, 0));
}

// The current button does not fall back as the current key does: lifting 2 makes it 0 although 1
// is still down, and only the held query still reports 1.
TEST_F(InputState_, MouseButtonBecomesZeroWhenAnyButtonGoesUp) {
    Mouse(HostMessageKind::MouseDown, 1, 0, 0);
    Mouse(HostMessageKind::MouseDown, 2, 0, 0);
    Frame();
    EXPECT_EQ(IO_MouseButtonCurrent(0), 2);
    EXPECT_TRUE(Mouse_CheckButton(0, -1));
    EXPECT_TRUE(Mouse_CheckButtonPressed(0, 1) && Mouse_CheckButtonPressed(0, 2));
    Mouse(HostMessageKind::MouseUp, 2, 0, 0);
    Frame();
    EXPECT_EQ(IO_MouseButtonCurrent(0), 0);
    EXPECT_TRUE(Mouse_CheckButton(0, 1));
    EXPECT_EQ(IO_MouseLastButton(0), 2);
    IO_SetMouseLastButton(0, 0);  // 0 cannot be set
    EXPECT_EQ(IO_MouseLastButton(0), 2);
    // Devices run from 0 to 9, so these two sit just outside either end.
    for (int device : {-1, 10}) EXPECT_FALSE(Mouse_CheckButton(device, 1));
}

// A negative position passes through unclamped. A wheel step has no release message, so its flag
// must clear itself with the next frame.
TEST_F(InputState_, MousePositionAndWheelReachTheFrame) {
    Mouse(HostMessageKind::MouseMove, 0, 120, -5);
    HostMessage wheel;
    wheel.kind = HostMessageKind::MouseWheel;
    wheel.wheel = -1;
    Send(wheel);
    Frame();
    EXPECT_EQ(g_Input.deviceX[0], 120);
    EXPECT_EQ(g_Input.deviceY[0], -5);
    EXPECT_TRUE(IO_WheelDown(0));
    EXPECT_FALSE(IO_WheelUp(0));
    Frame();
    EXPECT_FALSE(IO_WheelDown(0));
}

// The key-up may go to another window once focus is lost, so the message itself has to let go of
// everything held.
TEST_F(InputState_, LosingFocusReleasesHeldKeysAndButtons) {
    Key('W', true);
    Mouse(HostMessageKind::MouseDown, 1, 0, 0);
    Frame();
    HostMessage lost;
    lost.kind = HostMessageKind::FocusLost;
    Send(lost);
    EXPECT_FALSE(g_Window.focus);
    Frame();
    EXPECT_FALSE(Keyboard_Check('W'));
    EXPECT_FALSE(Mouse_CheckButton(0, 1));
}

TEST_F(InputState_, ClearKeyForgetsBothSides) {
    Key('Q', true);
    Frame();
    // The check right after this covers the frame's state and the one after Frame covers the
    // pending state; if only the first were cleared, Frame would bring the key back.
    IO_ClearKey('Q');
    EXPECT_FALSE(Keyboard_Check('Q'));
    Frame();
    EXPECT_FALSE(Keyboard_Check('Q'));
}

// The key that dismisses an error box does not reach the game: once the input area is installed,
// a reported error that the game goes on from lets go of every key, button and typed text.
TEST_F(InputState_, AReportedErrorLetsGoOfHeldKeysButtonsAndText) {
    // Installing is what puts IO_Clear into g_ErrorHooks.clearInput, the hook this test relies on.
    IO_Module.install(StartOptions{});
    g_ShowErrorDialogs = false;  // the report goes to the console only, as with -noerrors
    Key('W', true);
    Char('w');
    Mouse(HostMessageKind::MouseDown, 1, 0, 0);
    Frame();
    // These three make sure there is something to let go of; otherwise the checks below would pass
    // on empty state.
    ASSERT_TRUE(Keyboard_Check('W'));
    ASSERT_TRUE(Mouse_CheckButton(0, 1));
    ASSERT_EQ(IO_GetKeyboardString(), "w");
    Error_Report("a bad argument", false);
    EXPECT_FALSE(g_ErrorAborting);
    // The first pass looks before any Frame, the second after the one that ends the first pass, so
    // both the visible and the pending state must be empty.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "at once" : "on the next frame");
        EXPECT_FALSE(Keyboard_Check('W'));
        EXPECT_FALSE(Mouse_CheckButton(0, 1));
        EXPECT_EQ(IO_GetKeyboardString(), "");
        Frame();
    }
}

// 0xE9 is 233, which as a signed byte is 233 - 256 = -23.
TEST_F(InputState_, LastCharIsSetAsASignedByte) {
    IO_SetLastChar(0xE9);
    EXPECT_EQ(IO_LastChar(), -23);
    IO_SetLastChar('k');
    EXPECT_EQ(IO_LastCharString(), "k");
}

}  // namespace
