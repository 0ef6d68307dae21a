/*
 * Stops script bytecode for a debugger by writing break words over instructions and putting the
 * saved words back when one is hit. Breakpoint_Add records the original word, and
 * Debug_MarkBreakpoints then patches the code. VM_BreakHandler restores all words, lets the
 * debugger wait, runs the original instruction and marks again. Stepping and break requests do not
 * use the table: VMDebug_BeforeInstruction swaps the word about to run for the pause word. The
 * table has to be reset before its first use, because a zeroed entry does not count as free.
 */
#include "Files/Interpreter/VM_Debug.h"

#include "Files/Interpreter/VM_Decode.h"

#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/File/LoadedGame.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Decode.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_Listing.h"
#include "host/os/Thread.h"

using namespace vm;

// The free mark is an address with all bits set, not null.
uint8_t* const kBreakpointFree = reinterpret_cast<uint8_t*>(~uintptr_t{0});
Breakpoint g_Breakpoints[kBreakpointTableSize];
bool g_BreakpointsDisabled = false;
VMStepState g_VMStep;

namespace {

constexpr int32_t kServiceInstructions = 20000;
constexpr int64_t kServiceInterval = 500000;  // microseconds

int32_t g_instructionCounter = 0;
int64_t g_lastService = 0;

bool NotConnected() { return false; }
void Nothing() {}

// Runs condition bytes as a code unit of their own, with errors probed quietly.
bool RunConditionHere(const uint8_t* code, int32_t size, VMCallFrame* frame, double* value) {
    CCode unit(-1, 0);
    unit.name = "breakpoint condition";
    Code_SetBytecode(&unit, code, size, 0);
    // These flags belong to the code that was interrupted. They are cleared so that only the
    // condition's own errors show, and put back afterwards so that such an error does not reach
    // the game.
    bool savedProbe = g_ErrorQuietProbe;
    bool savedSeen = g_ErrorSeen;
    bool savedExecution = g_ExecutionError;
    g_ErrorQuietProbe = true;
    g_ErrorSeen = false;
    g_ExecutionError = false;
    ScriptValue result;
    VM_ExecuteCode(&unit, frame ? frame->self : nullptr, frame ? frame->other : nullptr, &result, nullptr, 0, nullptr);
    // Read before the saved flags return, which would overwrite the outcome.
    bool failed = g_ErrorSeen || g_ExecutionError;
    g_ErrorQuietProbe = savedProbe;
    g_ErrorSeen = savedSeen;
    g_ExecutionError = savedExecution;
    *value = ScriptValue_ToReal(result);
    ScriptValue_Free(&result);
    return !failed;
}

constexpr VMDebugHooks kDefaultHooks = {
    .connected = NotConnected,
    .waitWhilePaused = Nothing,
    .tick = Nothing,
    .stopped = Nothing,
    .runCondition = RunConditionHere,
};

// A decoded form made before the patch no longer matches the code (see VM_Decode.h).
void PatchWord(uint8_t* address, uint32_t word) {
    std::memcpy(address, &word, sizeof word);
    ++g_VMCodeEpoch;
}

// The source line of a position in the frame's code.
int32_t LineOf(const VMCallFrame* frame, int32_t offset) {
    return Source_LineAt(LineTable_Find(frame->lineTable, offset), frame->source, nullptr);
}

bool StepWantsBreak(VMCallFrame* frame) {
    if (g_VMStep.mode < 0 || !frame->source) return false;
    int32_t line = LineOf(frame, frame->pc);
    // One line usually spans many instructions, so a step ends only when the line or the source
    // changes.
    if (frame->source == g_VMStep.source && line == g_VMStep.line) return false;
    int32_t depth = VMDebug_CurrentDepth();
    switch (g_VMStep.mode) {
        case 0: return true;
        // Stepping over from depth 3 ignores a callee at depth 4 and stops once the depth is 3 or
        // less again.
        case 1: return depth <= g_VMStep.depth;
        case 2: return depth <= g_VMStep.depth && frame->source != g_VMStep.source;
        default: return false;
    }
}

}  // namespace

VMDebugHooks g_VMDebugHooks = kDefaultHooks;

void Breakpoint_ResetAll() {
    for (Breakpoint& entry : g_Breakpoints) entry = {0, kBreakpointFree, nullptr, 0};
    g_instructionCounter = 0;
}

void Breakpoint_Add(uint8_t* address, const uint8_t* condition, int32_t conditionSize) {
    // A second entry for a patched address would save the break word as if it were the original
    // instruction.
    if (Breakpoint_Find(address)) return;
    // The last of the 256 entries is never handed out. With the 255 usable ones taken, the call
    // adds nothing.
    for (int32_t i = 0; i < kBreakpointUsable; ++i) {
        Breakpoint& entry = g_Breakpoints[i];
        if (entry.address != kBreakpointFree) continue;
        std::memcpy(&entry.savedWord, address, sizeof entry.savedWord);
        entry.address = address;
        entry.condition = condition;
        entry.conditionSize = condition ? conditionSize : 0;
        return;
    }
}

// Only frees the entry. A break word already in the code stays there, so the words must be
// restored before this call while savedWord is still known.
void Breakpoint_Remove(uint8_t* address) {
    for (int32_t i = 0; i < kBreakpointUsable; ++i) {
        if (g_Breakpoints[i].address == address) g_Breakpoints[i] = {0, kBreakpointFree, nullptr, 0};
    }
}

Breakpoint* Breakpoint_Find(const uint8_t* address) {
    for (int32_t i = 0; i < kBreakpointUsable; ++i) {
        if (g_Breakpoints[i].address == address) return &g_Breakpoints[i];
    }
    return nullptr;
}

void Debug_MarkBreakpoints() {
    if (g_BreakpointsDisabled) return;
    for (Breakpoint& entry : g_Breakpoints) {
        if (entry.address != kBreakpointFree) PatchWord(entry.address, kBreakWord);
    }
}

void Breakpoint_RestoreAll() {
    for (int32_t i = kBreakpointTableSize - 1; i >= 0; --i) {
        const Breakpoint& entry = g_Breakpoints[i];
        if (entry.address != kBreakpointFree) PatchWord(entry.address, entry.savedWord);
    }
}

uint8_t* VM_BreakHandler(uint32_t word, uint8_t* sp, VMCallFrame* frame, bool stepBack) {
    int32_t code = Field16(word);
    // Code -1 is the array index check: it leaves the index on the stack and reports anything
    // outside 0 to 31999. Codes other than -1 and 0 do nothing.
    if (code == -1) {
        int32_t index = Load<int32_t>(sp);
        if (index < 0)
            VM_Fail(frame, "Array index must be positive");
        else if (index >= 32000)
            VM_Fail(frame, "Array index must be < %d", 32000);
        return sp;
    }
    if (code != 0) return sp;

    bool pause = true;
    // The program counter is already past the four-byte break word.
    const uint8_t* at = frame->bytecode + frame->pc - 4;
    Breakpoint* entry = Breakpoint_Find(at);
    if (Game_IsNewerModel() && entry && entry->condition) {
        double value = 0;
        bool ran = g_VMDebugHooks.runCondition(entry->condition, entry->conditionSize, frame, &value);
        // A condition that fails to run pauses too, so a broken condition does not hide its
        // breakpoint.
        pause = !ran || value > 0.5;
    }
    if (pause) g_VMDebugHooks.stopped();
    if (stepBack) {
        frame->pc = frame->lastPc;  // the break word's own start, whatever length its bits claim
        frame->handlerCursor = frame->wordIndex && frame->pc < frame->codeLength ? frame->wordIndex[frame->pc / 4] : 0;
    }
    // The originals must be back before the word is read below and before VM_ExecuteOne runs it.
    Breakpoint_RestoreAll();
    if (pause && g_VMDebugHooks.connected()) g_VMDebugHooks.waitWhilePaused();
    const uint32_t restored = Load<uint32_t>(frame->bytecode + frame->pc);
    if (stepBack && restored >= 0xFF000000u && Field16(restored) == 0) {
        // The code holds the break word itself, not a breakpoint over another instruction: running
        // it again would come back here without end.
        VM_Fail(frame, "Break instruction at %d in %s where no breakpoint is set", frame->pc,
                frame->name ? frame->name : "<unknown>");
        frame->aborted = true;
        Debug_MarkBreakpoints();
        return sp;
    }
    VMCallFrame* saved = g_VMCurrentFrame;
    g_VMCurrentFrame = frame;
    sp = VM_ExecuteOne(sp, frame);
    g_VMCurrentFrame = saved;
    // Patches the breakpoints in again, this one included, so that it triggers on the next pass.
    Debug_MarkBreakpoints();
    return sp;
}

bool VMDebug_Connected() { return g_VMDebugHooks.connected(); }

int32_t VMDebug_CurrentDepth() {
    int32_t depth = 0;
    // Counts nested interpreter runs as well as script calls: two frames with call depths 2 and 0
    // give 3 + 1 = 4.
    for (VMCallFrame* frame = g_VMCurrentFrame; frame; frame = frame->previous) depth += frame->callDepth + 1;
    return depth;
}

bool VMDebug_BeforeInstruction(VMCallFrame* frame, uint32_t* word) {
    if (!g_VMDebugHooks.connected()) return false;
    // The clock is read only after more than 20000 instructions, and the service runs only if over
    // half a second has passed since the last one.
    if (++g_instructionCounter > kServiceInstructions) {
        g_instructionCounter = 0;
        int64_t now = HostClock_Microseconds();
        if (now - g_lastService > kServiceInterval) {
            g_lastService = now;
            g_VMDebugHooks.tick();
        }
    }
    bool requested = g_VMStep.breakRequest.load();
    if (!requested && !StepWantsBreak(frame)) return false;
    *word = kPauseWord;
    // Clears the request and the step together, so that one command causes one stop.
    g_VMStep.breakRequest = false;
    g_VMStep.mode = -1;
    return true;
}

void VMDebug_Reset() {
    g_VMDebugHooks = kDefaultHooks;
    g_BreakpointsDisabled = false;
    g_VMStep.mode = -1;
    g_VMStep.source = nullptr;
    g_VMStep.line = -1;
    g_VMStep.depth = 0;
    g_VMStep.breakRequest = false;
    g_lastService = 0;
    Breakpoint_ResetAll();
}
