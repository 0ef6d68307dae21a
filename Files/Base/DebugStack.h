#pragma once
// The debug frame chain: every compiled function with a body keeps a three-word frame in its own
// activation and links it in front of the chain for as long as it runs. The error reporter and
// debug_get_callstack walk the chain from the newest frame to the oldest.

#include <cstdint>

struct DebugStackFrame {
    DebugStackFrame* previous;  // the head when this function was entered; null at the bottom
    const char* name;           // the compiled function's own name
    int32_t line;               // 0-based line of the statement being run; -1 for a built-in call
};

// The newest frame, or null when no compiled code runs. Compiled game code and the runner share it.
extern DebugStackFrame* g_DebugStackHead;

// Number of frames in the chain.
int DebugStack_Depth();

// Pushes a frame on construction and pops it on every way out of the scope (return or exception),
// so the chain always mirrors the native call nesting.
class DebugFrameGuard {
public:
    explicit DebugFrameGuard(const char* name, int32_t line = 0) : m_frame{g_DebugStackHead, name, line} {
        g_DebugStackHead = &m_frame;
    }
    ~DebugFrameGuard() { g_DebugStackHead = m_frame.previous; }
    DebugFrameGuard(const DebugFrameGuard&) = delete;
    DebugFrameGuard& operator=(const DebugFrameGuard&) = delete;

    // Called before each statement with its 0-based line.
    void SetLine(int32_t line) { m_frame.line = line; }
    const DebugStackFrame& Frame() const { return m_frame; }

private:
    DebugStackFrame m_frame;
};
