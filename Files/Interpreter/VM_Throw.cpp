/*
 * Picks the execution that will handle an exception and leaves in g_VMUnwind its frame, stack
 * position and resume offset.
 */
#include "Files/Interpreter/VM_Throw.h"

#include "Files/Interpreter/VM_Exec.h"
#include "Files/javascript/JS_Exception.h"

bool VM_FindExceptionHandler() {
    for (VMCallFrame* frame = g_VMCurrentFrame; frame; frame = frame->previous) {
        uint8_t* position = nullptr;
        while (frame->callDepth >= 1 && !frame->tries) position = VM_Return(nullptr, frame);
        g_VMUnwind.stackPosition = position ? position : frame->base;
        g_VMUnwind.unwinding = true;
        const VMTryRecord* record = frame->tries;
        if (!record) continue;
        // A position of -1 means the block is absent; catch is preferred, and finally is used
        // without one.
        int32_t resume = record->catchPosition != -1 ? record->catchPosition : record->finallyPosition;
        if (resume == -1) continue;
        g_VMUnwind.handler = frame;
        g_VMUnwind.resumePosition = resume;
        return true;
    }
    return false;
}
