// Bytecode execution: a small game whose code units run as the interpreter runs a data file without
// compiled code (room creation code, instance creation events, scripts with arguments, loops, with
// blocks over several instances and over none, arrays, strings, duplication). The inputs are whole
// data files; a campaign mutates only the bytes of the CODE chunk, so that the loaders accept the
// rest and the damaged bytecode runs. Execution stops after a bounded number of branches.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Base/DebugStack.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Platform/ProcessExit.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/FuzzWorld.h"

namespace {

// An execution error ends the game (the process, in the runner); here it returns to the harness.
struct ProcessEnded {
    int code;
};

// The message pump runs every 4096 branches: past the budget every running execution ends.
constexpr int kPumpBudget = 64;
int g_pumps = 0;

void CountPump() {
    if (++g_pumps < kPumpBudget) return;
    for (VMCallFrame* frame = g_VMCurrentFrame; frame; frame = frame->previous) frame->aborted = true;
}

const char* const kGame = R"({"chunks": [
  {"tag": "GEN8", "project_name": "BytecodeFuzz", "window_width": 64, "window_height": 48, "room_order": [0]},
  {"tag": "OPTN"},
  {"tag": "SCPT", "scripts": [{"name": "scr_square", "code_index": 2}, {"name": "scr_pair", "code_index": 3}]},
  {"tag": "CODE", "entries": [
    {"name": "gml_Room_rm_main_Create", "asm": [
      "push.i.e 0", "pop.v.i global.count",
      "loop:", "push.v global.count", "push.i.e 5", "set.i.v lt", "bf done",
      "push.v global.count", "push.i.e 1", "add.i.v", "pop.v.v global.count", "b loop",
      "done:",
      "push.i.e 7", "conv.i.v", "call.i scr_square 1", "pop.v.v global.square",
      "push.i.e 3", "conv.i.v", "push.s \"ab\"", "conv.s.v", "call.i scr_pair 2", "pop.v.v global.pair",
      "push.v global.square", "dup.v", "add.v.v", "pop.v.v global.twice",
      "push.i.e 0", "conv.i.v", "pop.v.v global.order",
      "push.i.e 0", "pushenv items_end",
      "items:", "push.v global.order", "push.i.e 10", "mul.i.v", "push.v self.id", "push.i 100000", "sub.i.v",
      "add.v.v", "pop.v.v global.order",
      "items_end: popenv items",
      "push.i.e -4", "pushenv none_end",
      "none:", "push.i.e -1", "conv.i.v", "pop.v.v global.order",
      "none_end: popenv none",
      "push.i.e 0", "pushenv early_end",
      "early:", "popenv early", "b after",
      "early_end: popenv early",
      "after:",
      "push.v global.order", "push.i.e 2", "pop.v.v self.list[]",
      "push.i.e 2", "push.v self.list[]", "call.i abs 1", "popz.v",
      "push.d 2.5", "push.i.e 4", "conv.i.d", "mul.d.d", "neg.d.d", "conv.d.v", "call.i string 1", "pop.v.v global.text"]},
    {"name": "gml_Object_obj_item_Create_0", "asm": [
      "push.v self.id", "push.i.e 2", "mul.i.v", "pop.v.v self.score",
      "push.v self.score", "push.i.e 0", "set.i.v gt", "bt big", "exit.i",
      "big:", "push.i.e 1", "conv.i.v", "pop.v.v local.total", "push.l.v total", "popz.v"]},
    {"name": "gml_Script_scr_square", "arguments": 1, "asm": [
      "push.v arg.#0", "push.v arg.#0", "mul.v.v", "ret.v"]},
    {"name": "gml_Script_scr_pair", "arguments": 2, "asm": [
      "push.v arg.#0", "push.v arg.#1", "call.i string 1", "add.v.v", "ret.v"]}]},
  {"tag": "OBJT", "objects": [{"name": "obj_item", "events": [{"type": 0, "code_index": 1}]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 64, "height": 48, "creation_code": 0,
    "instances": [{"x": 1, "y": 1, "object": 0}, {"x": 2, "y": 2, "object": 0}, {"x": 3, "y": 3, "object": 0}]}]}
]})";

uint32_t ReadLE32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// The body of the CODE chunk (offset and size), or false when the file has none.
bool FindCode(const uint8_t* data, size_t size, size_t* offset, size_t* length) {
    if (size < 8 || std::memcmp(data, "FORM", 4) != 0) return false;
    for (size_t at = 8; at + 8 <= size;) {
        const size_t chunk = ReadLE32(data + at + 4);
        if (chunk > size - at - 8) return false;
        if (std::memcmp(data + at, "CODE", 4) == 0) {
            *offset = at + 8;
            *length = chunk;
            return true;
        }
        at += 8 + chunk;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    static bool registered = false;
    if (!registered) {
        registered = true;
        Process_SetExitHandler([](int code) { throw ProcessEnded{code}; });
    }
    g_ErrorAborting = false;  // each input is a new game
    try {
        if (FuzzWorld_LoadGame(data, size)) {
            g_pumps = 0;
            VM_SetMessagePump(CountPump);
            FuzzWorld_StartGame();
        }
    } catch (const ProcessEnded&) {
        // The unwinding left the interpreter's and the call stack's pointers to frames that are gone.
        g_VMCurrentFrame = nullptr;
        g_VMUnwind = VMUnwindState{};
        g_DebugStackHead = nullptr;
    }
    FuzzWorld_FreeGame();
    return 0;
}

#ifdef RUNNER_LIBFUZZER
// A campaign changes the bytecode and leaves the rest of the file as it is.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    size_t offset = 0, length = 0;
    if (!FindCode(data, size, &offset, &length) || length == 0) return LLVMFuzzerMutate(data, size, maxSize);
    // The entries' records come first; most changes go to the instructions after them.
    const size_t skip = (seed & 3) != 0 ? std::min<size_t>(length / 4, 160) : 0;
    LLVMFuzzerMutate(data + offset + skip, length - skip, length - skip);
    return size;
}
#endif

std::vector<FuzzSeed> Fuzz_Seeds() { return {{"game.win", FuzzWorld_BuildGame(kGame)}}; }
