/*
 * Counts the debug frames by following previous links to null.
 */
#include "Files/Base/DebugStack.h"

DebugStackFrame* g_DebugStackHead = nullptr;

int DebugStack_Depth() {
    int depth = 0;
    for (const DebugStackFrame* frame = g_DebugStackHead; frame; frame = frame->previous) ++depth;
    return depth;
}
