/*
 * Checks that frame guards keep the shared chain in step with the calls, through nested returns
 * and through an exception. A helper copies the chain as "name:line" strings, newest first, while
 * the frames are still alive.
 */
#include "Files/Base/DebugStack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Chain() {
    std::vector<std::string> names;
    for (const DebugStackFrame* frame = g_DebugStackHead; frame; frame = frame->previous) {
        names.push_back(std::string(frame->name) + ":" + std::to_string(frame->line));
    }
    return names;
}

int EarlyReturn(int depth, std::vector<std::string>& seen) {
    DebugFrameGuard frame("zsl_Script_recurse");
    frame.SetLine(depth);
    if (depth == 0) {
        seen = Chain();
        return 0;
    }
    return EarlyReturn(depth - 1, seen) + 1;
}

void Throws() {
    DebugFrameGuard frame("zsl_Script_throws");
    frame.SetLine(3);
    throw std::runtime_error("unwound");
}

TEST(DebugStack, ChainMirrorsNestingAndIsRestoredOnEveryExit) {
    // The exact chain and the depth of 1 below hold only if no frame was left behind earlier.
    ASSERT_EQ(g_DebugStackHead, nullptr);
    DebugFrameGuard outer("zsl_Object_obj_a_Step_0");
    outer.SetLine(5);

    std::vector<std::string> seen;
    EarlyReturn(2, seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"zsl_Script_recurse:0", "zsl_Script_recurse:1", "zsl_Script_recurse:2",
                                              "zsl_Object_obj_a_Step_0:5"}));
    EXPECT_EQ(g_DebugStackHead, &outer.Frame());

    // Unwinding destroys the guard inside Throws, which puts the outer frame back at the head.
    EXPECT_THROW(Throws(), std::runtime_error);
    EXPECT_EQ(g_DebugStackHead, &outer.Frame());
    EXPECT_EQ(DebugStack_Depth(), 1);
}

TEST(DebugStack, BuiltinFrameCarriesLineMinusOne) {
    DebugFrameGuard builtin("show_debug_message", -1);
    EXPECT_EQ(Chain(), (std::vector<std::string>{"show_debug_message:-1"}));
}

}  // namespace
