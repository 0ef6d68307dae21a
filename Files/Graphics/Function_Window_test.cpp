/*
 * Calls the window built-ins directly, without the script function table, and checks both their
 * answers and the global g_Window they change. No real window is open, so requests that the frame
 * loop would carry out stay visible as pending sizes and countdowns. The fixture resets that
 * global state before a test, and small helpers build and release the script values.
 */
#include "Files/Graphics/Function_Window.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueTesting.h"
#include "Files/Graphics/Display.h"
#include "Files/Graphics/Window/Window.h"

namespace {

// Takes the arguments by value and clears them after the call, so strings passed in are released
// here. The result belongs to the caller.
ScriptValue Call(TRoutine body, std::vector<ScriptValue> args = {}) {
    ScriptValue result;
    body(result, nullptr, nullptr, int(args.size()), args.data());
    for (ScriptValue& arg : args) ScriptValue_Clear(&arg);
    return result;
}

// For bodies that answer with a number; such a result is simply dropped, while a string result has
// to go through Call and be cleared.
double Number(TRoutine body, std::vector<ScriptValue> args = {}) {
    ScriptValue result = Call(body, std::move(args));
    EXPECT_TRUE(result.IsNumber());
    return result.real;
}

std::vector<ScriptValue> Numbers(std::initializer_list<double> values) {
    std::vector<ScriptValue> args;
    for (double v : values) args.push_back(ScriptValue::Real(v));
    return args;
}

// Without a host window the recorded client size stands for the window.
class WindowBuiltins : public ::testing::Test {
protected:
    // Starts from a default WindowState, so a pending width of -1 and a countdown of 0 mean that
    // nothing was requested. Mode 3 lets caption changes through.
    void SetUp() override {
        g_Window = WindowState{};
        g_Window.clientWidth = 640;
        g_Window.clientHeight = 480;
        g_GameDisplayMode = 3;
    }
};

TEST_F(WindowBuiltins, SizeRequestsBelowOnePixelAreIgnored) {
    Call(F_WindowSetSize, Numbers({0, 100}));
    EXPECT_EQ(g_Window.pendingWidth, -1);
    EXPECT_EQ(g_Window.resizeCountdown, 0);
    Call(F_WindowSetSize, Numbers({640, 480}));  // the current size: nothing to apply
    EXPECT_EQ(g_Window.resizeCountdown, 0);
    Call(F_WindowSetSize, Numbers({800, 600}));
    EXPECT_EQ(g_Window.pendingWidth, 800);
    EXPECT_EQ(g_Window.pendingHeight, 600);
    EXPECT_EQ(g_Window.resizeCountdown, 10);
    EXPECT_EQ(Number(F_WindowGetWidth), 640);  // applied later by the frame loop
}

TEST_F(WindowBuiltins, ColourDropsTheAlphaBits) {
    Call(F_WindowSetColour, Numbers({255}));
    // 255 is 0x0000FF; it is stored with the alpha byte set to FF, and the getter strips that byte
    // again.
    EXPECT_EQ(g_Window.colour, 0xFF0000FFu);
    EXPECT_EQ(Number(F_WindowGetColour), 255);
}

TEST_F(WindowBuiltins, CaptionChangesOnlyInDisplayModesTwoAndThree) {
    std::vector<ScriptValue> args;
    args.push_back(TestString("Level 1"));
    Call(F_WindowSetCaption, std::move(args));
    ScriptValue caption = Call(F_WindowGetCaption);
    EXPECT_STREQ(ScriptValue_GetCString(&caption), "Level 1");
    ScriptValue_Clear(&caption);

    // Mode 1 is outside the accepted pair, so the earlier caption must survive.
    g_GameDisplayMode = 1;
    args.clear();
    args.push_back(TestString("Ignored"));
    Call(F_WindowSetCaption, std::move(args));
    caption = Call(F_WindowGetCaption);
    EXPECT_STREQ(ScriptValue_GetCString(&caption), "Level 1");
    ScriptValue_Clear(&caption);
}

TEST_F(WindowBuiltins, FullscreenAndCursorAreStoredForTheFrameLoop) {
    EXPECT_EQ(Number(F_WindowGetFullscreen), 0);
    Call(F_WindowSetFullscreen, Numbers({1}));
    EXPECT_EQ(Number(F_WindowGetFullscreen), 1);
    EXPECT_EQ(g_Window.resizeCountdown, 1);
    Call(F_WindowSetSize, Numbers({800, 600}));  // in full screen: recorded, not scheduled
    // Still the 1 from the full-screen request; a size scheduled in windowed mode would have made
    // it 10.
    EXPECT_EQ(g_Window.resizeCountdown, 1);

    Call(F_WindowSetCursor, Numbers({-3}));
    EXPECT_EQ(Number(F_WindowGetCursor), -3);
    Call(F_WindowSetMinWidth, Numbers({200}));
    Call(F_WindowSetMaxHeight, Numbers({900}));
    EXPECT_EQ(g_Window.minWidth, 200);
    EXPECT_EQ(g_Window.maxHeight, 900);
}

TEST_F(WindowBuiltins, FixedAnswersAndBuiltinsWithoutEffect) {
    EXPECT_EQ(Number(F_WindowGetVisible), 1);
    EXPECT_EQ(Number(F_WindowReturnZero), 0);
    // Call starts with a fresh result, so undefined shows that the body wrote nothing.
    EXPECT_TRUE(Call(F_WindowNoEffect, Numbers({1, 2, 3})).IsUndefined());
    EXPECT_EQ(Number(F_WindowViewMouseGetX, Numbers({40})), 0);  // no such view
}

}  // namespace
