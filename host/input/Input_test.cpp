/*
 * Drives the input path from end to end: SDL events are pushed into SDL's own queue,
 * Window_PumpMessages takes them in, Frame advances the input state, and the tests then read the
 * keyboard, mouse and typed-text queries. The fixture gives each test a real window and a cleared
 * input state, so a test has to push first and call PumpAndUpdate before it checks anything. The
 * key table test needs no window and calls HostInput_VirtualKey directly.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>

#include "Files/IO/InputTestSupport.h"
#include "host/input/Input.h"
#include "host/window/Window.h"

namespace {

class HostInput : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInput();
        g_WindowSettings.displayName = "Input";
        Window_Create(320, 240);
        ASSERT_TRUE(HostWindow_Exists());
        // Creating the window can queue events of its own; this pump and update use them up so
        // that a test sees only what it pushes.
        Window_PumpMessages();
        IO_Update();
    }
    void TearDown() override { Window_Destroy(); }

    static void PushKey(SDL_Scancode sc, bool down, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(HostWindow_Native()));
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void PushButton(Uint8 button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.x = 7;
        e.button.y = 9;
        SDL_PushEvent(&e);
    }
    static void PumpAndUpdate() {
        Window_PumpMessages();
        Frame();
    }
};

TEST(HostKeyTable, ScancodesMapToTheVirtualKeysScriptsSee) {
    struct Case {
        SDL_Scancode scancode;
        int key;
        bool extended;
    } cases[] = {
        {SDL_SCANCODE_A, 65, false},      {SDL_SCANCODE_Z, 90, false},           {SDL_SCANCODE_0, 48, false},
        {SDL_SCANCODE_9, 57, false},      {SDL_SCANCODE_F1, 112, false},         {SDL_SCANCODE_F12, 123, false},
        {SDL_SCANCODE_KP_0, 96, false},   {SDL_SCANCODE_KP_9, 105, false},       {SDL_SCANCODE_LEFT, 37, true},
        {SDL_SCANCODE_DOWN, 40, true},    {SDL_SCANCODE_RETURN, 13, false},      {SDL_SCANCODE_KP_ENTER, 13, true},
        {SDL_SCANCODE_RALT, 18, true},    {SDL_SCANCODE_LALT, 18, false},        {SDL_SCANCODE_RCTRL, 17, true},
        {SDL_SCANCODE_LSHIFT, 16, false}, {SDL_SCANCODE_RSHIFT, 16, false},      {SDL_SCANCODE_SEMICOLON, 186, false},
        {SDL_SCANCODE_GRAVE, 192, false}, {SDL_SCANCODE_APOSTROPHE, 222, false}, {SDL_SCANCODE_MUTE, 0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so the check passes only if the call writes
        // it, even for a scancode without a key such as MUTE.
        bool extended = !c.extended;
        EXPECT_EQ(HostInput_VirtualKey(c.scancode, &extended), c.key) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(extended, c.extended) << SDL_GetScancodeName(c.scancode);
    }
    // One below and one past the valid scancodes: both must give 0, not read outside a table.
    EXPECT_EQ(HostInput_VirtualKey(-1), 0);
    EXPECT_EQ(HostInput_VirtualKey(SDL_NUM_SCANCODES), 0);
}

// A goes down and up within one pump, so its pressed and released edges must both show in that
// frame while its held state is already false. Right Alt must set the general code 18 and its own
// 165, but not the left-hand 164.
TEST_F(HostInput, InjectedKeysReachTheFrameWithSidedModifiers) {
    PushKey(SDL_SCANCODE_RALT, true, KMOD_RALT);
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, false);
    PumpAndUpdate();
    EXPECT_TRUE(Keyboard_Check(18) && Keyboard_Check(165));
    EXPECT_FALSE(Keyboard_Check(164));
    EXPECT_TRUE(Keyboard_CheckPressed('A') && Keyboard_CheckReleased('A'));
    EXPECT_FALSE(Keyboard_Check('A'));
    EXPECT_EQ(IO_CurrentKey(), 165);
}

// The last two bytes are one accented letter in UTF-8. Backspace must remove it whole, taking the
// string from three characters to "ab"; Return becomes the last character, 13, without joining the
// string.
TEST_F(HostInput, TextAndControlCharactersBuildTheTypedString) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "ab\xC3\xA9");
    SDL_PushEvent(&text);
    PushKey(SDL_SCANCODE_BACKSPACE, true);  // SDL sends no text for it: the character is made here
    PushKey(SDL_SCANCODE_RETURN, true);
    PumpAndUpdate();
    EXPECT_EQ(IO_GetKeyboardString(), "ab");
    EXPECT_EQ(IO_LastChar(), 13);
}

// SDL numbers middle 2 and right 3, the runner the other way round, so a number passed on
// unchanged would fail here.
TEST_F(HostInput, MouseButtonsFollowTheRunnersNumbering) {
    PushButton(SDL_BUTTON_RIGHT, true);
    PumpAndUpdate();
    EXPECT_TRUE(Mouse_CheckButton(0, 2));
    PushButton(SDL_BUTTON_MIDDLE, true);
    PushButton(SDL_BUTTON_X1, true);  // no counterpart: ignored
    PumpAndUpdate();
    EXPECT_TRUE(Mouse_CheckButton(0, 3));
    EXPECT_EQ(IO_MouseLastButton(0), 3);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    SDL_PushEvent(&wheel);
    PumpAndUpdate();
    EXPECT_TRUE(IO_WheelUp(0));
}

TEST_F(HostInput, QuitStopsThePumpAndLeavesLaterMessagesQueued) {
    HostWindow_PostQuit();
    HostMessage key;
    key.kind = HostMessageKind::KeyDown;
    key.key = 'M';
    HostWindow_Post(key);
    // True reports the Quit; the key behind it stays queued until the second pump, which finds no
    // Quit and returns false.
    EXPECT_TRUE(Window_PumpMessages());
    EXPECT_FALSE(g_PendingInput.keyDown['M']);
    EXPECT_FALSE(Window_PumpMessages());
    EXPECT_TRUE(g_PendingInput.keyDown['M']);
}

TEST_F(HostInput, SynthesisedKeysStayInsideTheRunner) {
    HostInput_SynthesiseKey('G', true);
    PumpAndUpdate();
    EXPECT_TRUE(Keyboard_Check('G'));
    EXPECT_FALSE(HostInput_IsKeyDown('G'));  // the system's key state is untouched
}

}  // namespace
