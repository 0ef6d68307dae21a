/*
 * Keeps a growable array of heap-made code units, addressed by the position at which they were
 * added, and raises the errors of running code. A unit takes its compiled entry and name while it
 * is constructed; bytecode can be attached afterwards. Code_FreeAll deletes the units and leaves
 * an empty table that Code_Add can fill again.
 */
#include "Files/Code/Code_Main.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/GameLink.h"
#include "Files/Code/VMBuffer.h"
#include "Platform/MemoryManager.h"
#include "Platform/ProcessExit.h"

bool g_CompiledExecution = true;
bool g_ExecutionError = false;

namespace {

CCode** g_codes = nullptr;
int32_t g_capacity = 0;
int32_t g_count = 0;

}  // namespace

void (*g_CodeBytecodeSource)(CCode* code) = nullptr;
const char* (*g_CodeNameSource)(int32_t codeIndex) = nullptr;

const char* Code_NameOfIndex(int32_t codeIndex) {
    if (const CompiledFunction* compiled = GameLink_Function(codeIndex)) {
        if (compiled->name) return compiled->name;
    }
    return g_CodeNameSource ? g_CodeNameSource(codeIndex) : nullptr;
}

CCode::CCode(int32_t codeIndex, int32_t kindFlag) : index(codeIndex) {
    (void)kindFlag;
    compiled = GameLink_FunctionOfKind(codeIndex, CompiledKind::Code);
    if (compiled) name = compiled->name;
}

CCode::~CCode() {
    ScriptValue_Free(&constant);
    if (ownsBuffer) delete vmBuffer;
}

void Code_SetBytecode(CCode* code, const uint8_t* bytes, int32_t size, int32_t localsCount) {
    // Only a buffer the unit owns is deleted before the new one takes its place; a shared one is
    // merely let go.
    if (code->ownsBuffer) delete code->vmBuffer;
    auto* buffer = new VMBuffer();
    buffer->data = bytes;
    buffer->size = size;
    buffer->localsWord = localsCount;
    code->vmBuffer = buffer;
    code->ownsBuffer = true;
    code->bytecode = bytes;
    code->bytecodeSize = size;
    code->localsCount = localsCount;
    code->startOffset = 0;
}

int32_t Code_Add(int32_t codeIndex, int32_t kindFlag) {
    if (g_count >= g_capacity) {
        // Growth is by half: 16 becomes 24, then 36. A capacity of 0 stays 0 here, so the first
        // allocation takes the linked game's function count, or 16 when that gives no room.
        int32_t grown = (g_capacity * 3 + 1) / 2;
        if (grown == 0 && g_GameLink) grown = static_cast<int32_t>(g_GameLink->functionCount);
        if (grown <= g_count) grown = g_count + 16;
        g_codes = static_cast<CCode**>(Mem_ReAlloc(g_codes, sizeof(CCode*) * static_cast<size_t>(grown)));
        g_capacity = grown;
    }
    // Index -1 still uses up a position, holding null, so the units after it keep their numbers.
    g_codes[g_count] = codeIndex != -1 ? new CCode(codeIndex, kindFlag) : nullptr;
    return g_count++;
}

CCode* Code_GetCode(int32_t position) { return (position >= 0 && position < g_count) ? g_codes[position] : nullptr; }

int32_t Code_Count() { return g_count; }

void Code_FreeAll() {
    for (int32_t i = 0; i < g_count; ++i) delete g_codes[i];
    Mem_Free(g_codes);
    g_codes = nullptr;
    g_capacity = 0;
    g_count = 0;
}

void Code_NoOp() {}

void VM_Error(VMErrorMark* frame, const char* format, ...) {
    g_ExecutionError = true;
    if (g_ErrorQuietProbe) {
        if (frame) {
            if (frame->errorPosition) *frame->errorPosition = frame->currentPosition;
            if (frame->errorWord) *frame->errorWord = 0;
        }
        return;
    }
    char message[1024] = "";
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (g_ErrorQuietProbe) return;
    Error_Report(message, true);
    // For a launched game this function returns to its caller after the hook; otherwise the
    // process exits.
    if (g_ErrorHooks.isLaunchedGame()) {
        g_ErrorHooks.endGame();
        return;
    }
    Process_Exit(-1);
}
