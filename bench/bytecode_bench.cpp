// The interpreter's speed on the bytecode games carry. A counting loop and a recursion, each in
// every encoding the instruction set has for the same work (locals pushed with push.v or push.l,
// constants as push.i with conv, as immediates or doubles with the typed operations, instance
// variables, globals), one loop mixed like compiled game code (instance variables, a built-in call,
// an array read), an array filled one element at a time and short strings joined. Each row is
// printed beside python3 and lua5.4 running the same work (each when installed), and every side's
// result is checked. Times are processor time; the runner's rounds and the peers take turns, all
// on the one processor the benchmark started on (the peers inherit it), and each figure is its
// best round: on a shared machine one processor can run slower than another for a while.
//
// Usage: bench_bytecode [SCALE] [ROW]   (SCALE multiplies every row's work, 1 by default; with ROW,
// a row name's prefix, only those rows run, once, without peers: for a profiler)
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_Strings.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ObjectBase.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/Runner/Functions.h"
#include "Files/Variable/Variable_Globals.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Script/Script_Main.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "bench/support/OneProcessor.h"
#include "bench/support/Usage.h"
#include "host/process/HostProcess.h"
#include "tools/gamedata/Assembler.h"

namespace {

using namespace vm;

uint32_t Word(uint32_t opcode, uint32_t t1 = 0, uint32_t t2 = 0, uint32_t low16 = 0, uint32_t mode = 0) {
    return opcode << 24 | t2 << 20 | t1 << 16 | mode << 8 | (low16 & 0xFFFF);
}
uint32_t Branch(uint32_t opcode, int32_t words) { return opcode << 24 | (static_cast<uint32_t>(words) & 0x7FFFFF); }

struct Code {
    std::vector<uint32_t> words;
    Code& Small(int16_t value) {  // a small integer as a whole value
        words.push_back(Word(0x84, kInt32, 0, static_cast<uint16_t>(value)));
        words.push_back(Word(0x07, kInt32, kVariable));
        return *this;
    }
    Code& Real(double value) {
        uint32_t half[2];
        std::memcpy(half, &value, 8);
        words.insert(words.end(), {Word(0xC0, kDouble), half[0], half[1]});
        return *this;
    }
    Code& PushLocal(int32_t slot) {
        words.insert(words.end(), {Word(0xC0, kVariable, 0, 0xFFF9), 0xA0000000u | (100000u + slot)});
        return *this;
    }
    Code& PopLocal(int32_t slot) {
        words.insert(words.end(), {Word(0x45, kVariable, kVariable, 0xFFF9), 0xA0000000u | (100000u + slot)});
        return *this;
    }
    Code& Argument0() {
        words.insert(words.end(), {Word(0xC0, kVariable, 0, 0xFFF3), 0xA0000000u});
        return *this;
    }
    Code& Op(uint32_t opcode, uint32_t t1, uint32_t t2, uint32_t mode = 0) {
        words.push_back(Word(opcode, t1, t2, 0, mode));
        return *this;
    }
    Code& Raw(uint32_t word) {
        words.push_back(word);
        return *this;
    }
    int32_t Here() const { return static_cast<int32_t>(words.size()); }
};

// The units run their words in place: they live as long as the program.
std::vector<std::vector<uint32_t>> g_words;

CCode* Unit(const Code& code, const char* name) {
    auto* unit = new CCode(-1, 0);
    unit->name = name;
    g_words.push_back(code.words);
    Code_SetBytecode(unit, reinterpret_cast<const uint8_t*>(g_words.back().data()),
                     static_cast<int32_t>(g_words.back().size() * 4), 4);
    return unit;
}

enum class Scope { Local, LocalL, Self, Global, GlobalG };
enum class Constants { PushConv, Immediate, Double, Long };

// How a row's code reads and writes its variables and writes its constants.
struct Encoding {
    Scope scope = Scope::Local;
    Constants constants = Constants::PushConv;
};

// The variables' ids: locals and instance variables by slot, globals likewise.
constexpr int32_t kTotal = 0, kIndex = 1, kArray = 2, kText = 3;

void PushVar(Code& c, Encoding e, int32_t slot) {
    const uint32_t id = 100000u + static_cast<uint32_t>(slot);
    switch (e.scope) {
        case Scope::Local: c.PushLocal(slot); return;
        case Scope::LocalL: c.words.insert(c.words.end(), {Word(0xC1, kVariable, 0, 0xFFF9), 0xA0000000u | id}); return;
        case Scope::Self: c.words.insert(c.words.end(), {Word(0xC0, kVariable, 0, 0xFFFF), 0xA0000000u | id}); return;
        case Scope::Global: c.words.insert(c.words.end(), {Word(0xC0, kVariable, 0, 0xFFFB), 0xA0000000u | id}); return;
        case Scope::GlobalG:
            c.words.insert(c.words.end(), {Word(0xC2, kVariable, 0, 0xFFFB), 0xA0000000u | id});
            return;
    }
}

// pop.v.T into the variable, from a cell of type `from`.
void PopVar(Code& c, Encoding e, int32_t slot, uint32_t from = kVariable) {
    const uint32_t id = 100000u + static_cast<uint32_t>(slot);
    const uint32_t instance = e.scope == Scope::Self                                    ? 0xFFFF
                              : (e.scope == Scope::Global || e.scope == Scope::GlobalG) ? 0xFFFB
                                                                                        : 0xFFF9;
    c.words.insert(c.words.end(), {Word(0x45, kVariable, from, instance), 0xA0000000u | id});
}

// A constant as the encoding writes it; gives the type of the cell the instruction taking it reads.
uint32_t Constant(Code& c, Encoding e, double value) {
    const auto whole = static_cast<int64_t>(value);
    switch (e.constants) {
        case Constants::PushConv:
            if (whole >= -32768 && whole <= 32767 && whole == value)
                c.words.push_back(Word(0x84, kImmediate, 0, static_cast<uint16_t>(whole)));
            else
                c.words.insert(c.words.end(), {Word(0xC0, kInt32), static_cast<uint32_t>(whole)});
            c.Op(0x07, kInt32, kVariable);
            return kVariable;
        case Constants::Immediate:
            if (whole >= -32768 && whole <= 32767)
                c.words.push_back(Word(0x84, kImmediate, 0, static_cast<uint16_t>(whole)));
            else
                c.words.insert(c.words.end(), {Word(0xC0, kInt32), static_cast<uint32_t>(whole)});
            return kInt32;
        case Constants::Double: c.Real(value); return kDouble;
        case Constants::Long: {
            uint32_t half[2];
            std::memcpy(half, &whole, 8);
            c.words.insert(c.words.end(), {Word(0xC0, kInt64), half[0], half[1]});
            return kInt64;
        }
    }
    return kVariable;
}

// i = i + 1, the jump back to the loop's test at `loop`, and the test's exit (the word at `exit`)
// sent here.
void CloseLoop(Code& c, Encoding e, int32_t loop, int32_t exit) {
    PushVar(c, e, kIndex);
    c.Op(0x0C, Constant(c, e, 1), kVariable);
    PopVar(c, e, kIndex);
    c.Raw(Branch(0xB6, loop - c.Here()));
    c.words[static_cast<size_t>(exit)] = Branch(0xB8, c.Here() - exit);
}

// total = 0; i = 0; while (i < count) { total = total + i; i = i + 1 } return total
Code CountingLoop(Encoding e, double count) {
    Code c;
    PopVar(c, e, kTotal, Constant(c, e, 0));
    PopVar(c, e, kIndex, Constant(c, e, 0));
    const int32_t loop = c.Here();
    PushVar(c, e, kIndex);
    c.Op(0x15, Constant(c, e, count), kVariable, 1);
    const int32_t exit = c.Here();
    c.Raw(0);  // bf to the end, patched below
    PushVar(c, e, kTotal);
    PushVar(c, e, kIndex);
    c.Op(0x0C, kVariable, kVariable);
    PopVar(c, e, kTotal);
    CloseLoop(c, e, loop, exit);
    PushVar(c, e, kTotal);
    c.Raw(Word(0x9C, kVariable));
    return c;
}

void CallScript(Code& c, int32_t script, int32_t argc) {
    c.words.insert(c.words.end(),
                   {Word(0xD9, kInt32, 0, static_cast<uint16_t>(argc)), static_cast<uint32_t>(100000 + script)});
}

// fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2), its constants as the encoding writes them
int32_t FibScript(Encoding e, const char* name) {
    Code c;
    const int32_t self = Script_Add(name, -1);
    c.Argument0();
    c.Op(0x15, Constant(c, e, 2), kVariable, 1);
    c.Raw(Branch(0xB8, 4));
    c.Argument0().Raw(Word(0x9C, kVariable));
    c.Argument0();
    c.Op(0x0D, Constant(c, e, 1), kVariable);
    CallScript(c, self, 1);
    c.Argument0();
    c.Op(0x0D, Constant(c, e, 2), kVariable);
    CallScript(c, self, 1);
    c.Op(0x0C, kVariable, kVariable).Raw(Word(0x9C, kVariable));
    Script_GetByIndex(self)->code = Unit(c, name);
    return self;
}

// a[j] = j for j < count, then a[count - 1]
Code ArrayFill(double count) {
    Code c;
    const Encoding e;
    PopVar(c, e, kIndex, Constant(c, e, 0));
    const int32_t loop = c.Here();
    PushVar(c, e, kIndex);
    c.Op(0x15, Constant(c, e, count), kVariable, 1);
    const int32_t exit = c.Here();
    c.Raw(0);
    PushVar(c, e, kIndex);  // the value
    PushVar(c, e, kIndex);  // the index
    c.Op(0x07, kVariable, kInt32);
    c.words.insert(c.words.end(), {Word(0x45, kVariable, kVariable, 0xFFF9), 0x20000000u | (100000u + kArray)});
    CloseLoop(c, e, loop, exit);
    Constant(c, e, count - 1);
    c.Op(0x07, kVariable, kInt32);
    c.words.insert(c.words.end(), {Word(0xC0, kVariable, 0, 0xFFF9), 0x20000000u | (100000u + kArray)});
    c.Raw(Word(0x9C, kVariable));
    return c;
}

// s = "xyz"; repeat count times: t = s + "ab"; return t
Code ShortStrings(double count) {
    Code c;
    const Encoding e;
    c.words.insert(c.words.end(), {Word(0xC0, kString), 0u});
    c.Op(0x07, kString, kVariable);
    PopVar(c, e, kText);
    PopVar(c, e, kIndex, Constant(c, e, 0));
    const int32_t loop = c.Here();
    PushVar(c, e, kIndex);
    c.Op(0x15, Constant(c, e, count), kVariable, 1);
    const int32_t exit = c.Here();
    c.Raw(0);
    PushVar(c, e, kText);
    c.words.insert(c.words.end(), {Word(0xC0, kString), 1u});
    c.Op(0x07, kString, kVariable);
    c.Op(0x0C, kVariable, kVariable);
    PopVar(c, e, kTotal);
    CloseLoop(c, e, loop, exit);
    PushVar(c, e, kTotal);
    c.Raw(Word(0x9C, kVariable));
    return c;
}

// Like a game's step: self.x = self.x + abs(a[i & 7]) for i < count, over a local array of eight
// (-1, 2, -3, 4, -5, 6, -7, 8), with the loop's counter a local; returns self.x
Code Mixed(double count, int32_t absIndex) {
    Code c;
    const Encoding local, self{Scope::Self, Constants::Immediate};
    for (int32_t j = 0; j < 8; ++j) {
        Constant(c, local, (j % 2 == 0) ? -(j + 1) : j + 1);
        c.words.push_back(Word(0x84, kImmediate, 0, static_cast<uint16_t>(j)));
        c.words.insert(c.words.end(), {Word(0x45, kVariable, kVariable, 0xFFF9), 0x20000000u | (100000u + kArray)});
    }
    PopVar(c, self, kTotal, Constant(c, self, 0));
    PopVar(c, local, kIndex, Constant(c, local, 0));
    const int32_t loop = c.Here();
    PushVar(c, local, kIndex);
    c.Op(0x15, Constant(c, self, count), kVariable, 1);
    const int32_t exit = c.Here();
    c.Raw(0);
    PushVar(c, self, kTotal);
    PushVar(c, local, kIndex);
    c.Op(0x07, kVariable, kInt32);
    c.words.push_back(Word(0x84, kImmediate, 0, 7));
    c.Op(0x0E, kInt32, kInt32);
    c.words.insert(c.words.end(), {Word(0xC0, kVariable, 0, 0xFFF9), 0x20000000u | (100000u + kArray)});
    c.words.insert(c.words.end(), {Word(0xD9, kInt32, 0, 1), static_cast<uint32_t>(absIndex)});
    c.Op(0x0C, kVariable, kVariable);
    PopVar(c, self, kTotal);
    PushVar(c, local, kIndex);
    c.Op(0x0C, Constant(c, self, 1), kVariable);
    PopVar(c, local, kIndex);
    c.Raw(Branch(0xB6, loop - c.Here()));
    c.words[static_cast<size_t>(exit)] = Branch(0xB8, c.Here() - exit);
    PushVar(c, self, kTotal);
    c.Raw(Word(0x9C, kVariable));
    return c;
}

// Rows over a room of instances, written as assembler text with variables by id: instance
// variables px py vx vy hits v (ids 100000..100005 of self), the global array limits (global id
// 100006), locals by slot (local.#100000 ...).
constexpr int32_t kInstances = 1000;
constexpr int32_t kGameLocals = 4;

CCode* AssembledUnit(const std::vector<std::string>& lines, const char* name) {
    AsmReferences references;
    const AssembledCode assembled = Asm_Assemble(
        "bench_bytecode", name, lines, nullptr, references, [](void*, const std::string&) -> uint32_t { return 0; },
        nullptr, nullptr);
    auto* unit = new CCode(-1, 0);
    unit->name = name;
    g_words.push_back(assembled.words);
    Code_SetBytecode(unit, reinterpret_cast<const uint8_t*>(g_words.back().data()),
                     static_cast<int32_t>(g_words.back().size() * 4), kGameLocals);
    return unit;
}

// `local = local + 1` and the loop's test `local < count` (its exit to `done`).
std::vector<std::string> CountUp(const std::string& local) {
    return {"push.v " + local, "push.i.e 1", "conv.i.v", "add.v.v", "pop.v.v " + local};
}
std::vector<std::string> LoopTest(const std::string& local, double count, const std::string& done) {
    char bound[64];
    std::snprintf(bound, sizeof bound, "push.i %.0f", count);
    return {"push.v " + local, bound, "conv.i.v", "set.v.v lt", "bf " + done};
}
void Append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
    to.insert(to.end(), lines.begin(), lines.end());
}

// total = 0; i = 0; while (i < count) { total = total + i; i = i + 1 } with (all) v = 1; return total
CCode* LoopWithBlock(double count) {
    std::vector<std::string> c = {
        "push.i.e 0", "conv.i.v", "pop.v.v local.#100000", "push.i.e 0", "conv.i.v", "pop.v.v local.#100001", "loop:"};
    Append(c, LoopTest("local.#100001", count, "done"));
    Append(c, {"push.v local.#100000", "push.v local.#100001", "add.v.v", "pop.v.v local.#100000"});
    Append(c, CountUp("local.#100001"));
    Append(c, {"b loop", "done:", "push.i.e -3", "pushenv end", "body:", "push.i.e 1", "conv.i.v",
               "pop.v.v self.#100005", "end:", "popenv body", "push.v local.#100000", "ret.v"});
    return AssembledUnit(c, "loop with a with block");
}

// A game's step, `frames` times over the object's instances: each moves by its speed and turns
// back when point_distance from the origin passes limits[f & 3]; the total of abs(vx) returned.
CCode* GameStep(double frames, int32_t pointDistance, int32_t abs) {
    std::vector<std::string> c;
    for (int32_t k = 0; k < 4; ++k) {
        Append(c, {"push.i.e " + std::to_string(60 + 10 * k), "conv.i.v", "push.i.e " + std::to_string(k),
                   "pop.v.v global.#100006[]"});
    }
    Append(c, {"push.i.e 0", "conv.i.v", "pop.v.v local.#100000", "push.i.e 0", "conv.i.v", "pop.v.v local.#100001",
               "frame:"});
    Append(c, LoopTest("local.#100001", frames, "done"));
    Append(c, {"push.i.e 0", "pushenv end", "body:"});
    // px = px + vx; py = py + vy
    Append(c, {"push.v self.#100000", "push.v self.#100002", "add.v.v", "pop.v.v self.#100000"});
    Append(c, {"push.v self.#100001", "push.v self.#100003", "add.v.v", "pop.v.v self.#100001"});
    // if (point_distance(px, py, 0, 0) > limits[f & 3]) { vx = 0 - vx; vy = 0 - vy }
    Append(c, {"push.i.e 0", "conv.i.v", "push.i.e 0", "conv.i.v", "push.v self.#100001", "push.v self.#100000",
               "call.i #" + std::to_string(pointDistance) + " 4"});
    Append(c, {"push.v local.#100001", "conv.v.i", "push.i.e 3", "and.i.i", "push.v global.#100006[]", "set.v.v gt",
               "bf kept"});
    Append(c, {"push.i.e 0", "conv.i.v", "push.v self.#100002", "sub.v.v", "pop.v.v self.#100002"});
    Append(c, {"push.i.e 0", "conv.i.v", "push.v self.#100003", "sub.v.v", "pop.v.v self.#100003", "kept:"});
    // total = total + abs(vx)
    Append(c, {"push.v local.#100000", "push.v self.#100002", "call.i #" + std::to_string(abs) + " 1", "add.v.v",
               "pop.v.v local.#100000"});
    Append(c, {"end:", "popenv body"});
    Append(c, CountUp("local.#100001"));
    Append(c, {"b frame", "done:", "push.v local.#100000", "ret.v"});
    return AssembledUnit(c, "game step");
}

// rounds times: with (all) { hits = hits + 1; total = total + hits }; return total
CCode* WithAll(double rounds) {
    std::vector<std::string> c = {
        "push.i.e 0", "conv.i.v", "pop.v.v local.#100000", "push.i.e 0", "conv.i.v", "pop.v.v local.#100001", "round:"};
    Append(c, LoopTest("local.#100001", rounds, "done"));
    Append(c, {"push.i.e -3", "pushenv end", "body:"});
    Append(c, CountUp("self.#100004"));
    Append(c, {"push.v local.#100000", "push.v self.#100004", "add.v.v", "pop.v.v local.#100000"});
    Append(c, {"end:", "popenv body"});
    Append(c, CountUp("local.#100001"));
    Append(c, {"b round", "done:", "push.v local.#100000", "ret.v"});
    return AssembledUnit(c, "with all");
}

// The room: kInstances instances of object 0, as the peers' list of tables makes them.
RoomInstanceLists g_room;
std::vector<CInstance*> g_things;

void MakeRoom() {
    g_CurrentRoomInstances = &g_room;
    Object_Insert(new CObject(0, "obj_thing", -1));
    for (int32_t i = 0; i < kInstances; ++i) {
        auto* instance = new CInstance(0, 0, 100001 + i, 0, true);
        Instance_AddToIdMap(instance);
        InstanceList_AddByDepth(&g_room.active, instance);
        g_things.push_back(instance);
    }
}

// Every instance's variables as the peers start them.
void ResetRoom() {
    for (int32_t i = 0; i < kInstances; ++i) {
        CInstance* const thing = g_things[static_cast<size_t>(i)];
        const double start[6] = {double(i % 50), double(i % 30), double(i % 7 - 3), double(i % 5 - 2), 0, 0};
        for (int32_t slot = 0; slot < 6; ++slot) *thing->FindOrAllocSlot(slot) = ScriptValue::Real(start[slot]);
    }
}

void FreeRoom() {
    g_things.clear();
    Instance_DeleteAll();
    Object_FreeAll();
    g_CurrentRoomInstances = nullptr;
}

// The game step's result, worked out here.
double GameStepTotal(int32_t frames) {
    struct Thing {
        double px, py, vx, vy;
    };
    std::vector<Thing> things;
    for (int32_t i = 0; i < kInstances; ++i)
        things.push_back({double(i % 50), double(i % 30), double(i % 7 - 3), double(i % 5 - 2)});
    double total = 0;
    for (int32_t f = 0; f < frames; ++f) {
        for (Thing& t : things) {
            t.px += t.vx;
            t.py += t.vy;
            if (std::sqrt(t.px * t.px + t.py * t.py) > 60 + 10 * (f & 3)) {
                t.vx = 0 - t.vx;
                t.vy = 0 - t.vy;
            }
            total += std::fabs(t.vx);
        }
    }
    return total;
}

// The peers: each case a function of its count; the script runs the case its first argument
// names and prints its processor time and its result.
constexpr const char* kPythonPeer = R"(import math, sys, time
sys.setrecursionlimit(10000)
class Holder:
    pass
def loop_locals(n):
    total = 0
    i = 0
    while i < n:
        total = total + i
        i = i + 1
    return total
def loop_fields(n):
    o = Holder()
    o.total = 0
    o.i = 0
    while o.i < n:
        o.total = o.total + o.i
        o.i = o.i + 1
    return o.total
def loop_globals(n):
    global g_total, g_i
    g_total = 0
    g_i = 0
    while g_i < n:
        g_total = g_total + g_i
        g_i = g_i + 1
    return g_total
def fib(n):
    return n if n < 2 else fib(n - 1) + fib(n - 2)
def mixed(n):
    o = Holder()
    a = [-1, 2, -3, 4, -5, 6, -7, 8]
    o.x = 0
    i = 0
    while i < n:
        o.x = o.x + abs(a[i & 7])
        i = i + 1
    return o.x
def array(n):
    a = []
    for j in range(n):
        a.append(j)
    return a[n - 1]
def strings(n):
    s = "xyz"
    t = ""
    for i in range(n):
        t = s + "ab"
    return len(t)
class Thing:
    pass
def make_things():
    made = []
    for i in range(1000):
        t = Thing()
        t.px, t.py, t.vx, t.vy, t.hits, t.v = i % 50, i % 30, i % 7 - 3, i % 5 - 2, 0, 0
        made.append(t)
    return made
things = make_things()
limits = [60, 70, 80, 90]
def loop_with(n):
    total = loop_locals(n)
    for o in things:
        o.v = 1
    return total
def point_distance(x1, y1, x2, y2):
    return math.sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1))
def game_step(n):
    total = 0
    f = 0
    while f < n:
        for o in things:
            o.px = o.px + o.vx
            o.py = o.py + o.vy
            if point_distance(o.px, o.py, 0, 0) > limits[f & 3]:
                o.vx = 0 - o.vx
                o.vy = 0 - o.vy
            total = total + abs(o.vx)
        f = f + 1
    return total
def with_all(n):
    total = 0
    r = 0
    while r < n:
        for o in things:
            o.hits = o.hits + 1
            total = total + o.hits
        r = r + 1
    return total
# The built-in rows. What the read rows read is made before the clock starts.
def letters(n):
    return ("abcdefghij" * (n // 10 + 1))[:n]
def made_before(case, n):
    if case == "map_find":
        return {k: k for k in range(1024)}
    if case == "list_read":
        return list(range(n))
    if case in ("upper", "copy"):
        return letters(1 << 20)
    if case == "pos":
        return letters((1 << 20) - 6) + "needle"
    return None
before = made_before(sys.argv[1], int(float(sys.argv[2])))
def map_set(n):
    m = {}
    for i in range(n):
        m[i & 1023] = i
    return m[1023]
def map_find(n):
    m = before
    total = 0
    for i in range(n):
        total += m[i & 1023]
    return total
def list_add(n):
    a = []
    for i in range(n):
        a.append(i)
    return len(a)
def list_read(n):
    a = before
    total = 0
    for i in range(n):
        total += a[i]
    return total
def walk(n):
    s = letters(n)
    total = 0
    for i in range(n):
        total += ord(s[i])
    return total
def upper(n):
    s = before
    total = 0
    for i in range(n):
        total += ord(s.upper()[i])
    return total
def copy(n):
    s = before
    total = 0
    for i in range(n):
        total += ord(s[262144 + i:262144 + i + 524288][524287])
    return total
def pos(n):
    s = before
    total = 0
    for i in range(n):
        total += s.find("needle") + 1
    return total
case, count = sys.argv[1], int(float(sys.argv[2]))
start = time.process_time()
result = globals()[case](count)
print(time.process_time() - start, result)
)";

constexpr const char* kLuaPeer = R"(local cases = {}
function cases.loop_locals(n)
  local total = 0
  local i = 0
  while i < n do
    total = total + i
    i = i + 1
  end
  return total
end
function cases.loop_fields(n)
  local o = {total = 0, i = 0}
  while o.i < n do
    o.total = o.total + o.i
    o.i = o.i + 1
  end
  return o.total
end
function cases.loop_globals(n)
  g_total = 0
  g_i = 0
  while g_i < n do
    g_total = g_total + g_i
    g_i = g_i + 1
  end
  return g_total
end
local function fib(n)
  if n < 2 then return n else return fib(n - 1) + fib(n - 2) end
end
cases.fib = fib
function cases.mixed(n)
  local o = {x = 0}
  local a = {-1, 2, -3, 4, -5, 6, -7, 8}
  local i = 0
  while i < n do
    o.x = o.x + math.abs(a[(i & 7) + 1])
    i = i + 1
  end
  return o.x
end
function cases.array(n)
  local a = {}
  for j = 0, n - 1 do a[j + 1] = j end
  return a[n]
end
function cases.strings(n)
  local s = "xyz"
  local t = ""
  for i = 1, n do t = s .. "ab" end
  return #t
end
local things = {}
for i = 0, 999 do
  things[i + 1] = {px = i % 50, py = i % 30, vx = i % 7 - 3, vy = i % 5 - 2, hits = 0, v = 0}
end
limits = {60, 70, 80, 90}
function cases.loop_with(n)
  local total = cases.loop_locals(n)
  for _, o in ipairs(things) do o.v = 1 end
  return total
end
local function point_distance(x1, y1, x2, y2)
  return math.sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1))
end
function cases.game_step(n)
  local total = 0
  local f = 0
  while f < n do
    for _, o in ipairs(things) do
      o.px = o.px + o.vx
      o.py = o.py + o.vy
      if point_distance(o.px, o.py, 0, 0) > limits[(f & 3) + 1] then
        o.vx = 0 - o.vx
        o.vy = 0 - o.vy
      end
      total = total + math.abs(o.vx)
    end
    f = f + 1
  end
  return total
end
function cases.with_all(n)
  local total = 0
  local r = 0
  while r < n do
    for _, o in ipairs(things) do
      o.hits = o.hits + 1
      total = total + o.hits
    end
    r = r + 1
  end
  return total
end
-- The built-in rows. What the read rows read is made before the clock starts.
local function letters(n)
  return string.rep("abcdefghij", n // 10 + 1):sub(1, n)
end
local before
if arg[1] == "map_find" then
  before = {}
  for k = 0, 1023 do before[k] = k end
elseif arg[1] == "list_read" then
  before = {}
  for i = 0, math.floor(tonumber(arg[2])) - 1 do before[i + 1] = i end
elseif arg[1] == "upper" or arg[1] == "copy" then
  before = letters(1 << 20)
elseif arg[1] == "pos" then
  before = letters((1 << 20) - 6) .. "needle"
end
function cases.map_set(n)
  local m = {}
  for i = 0, n - 1 do m[i & 1023] = i end
  return m[1023]
end
function cases.map_find(n)
  local m, total = before, 0
  for i = 0, n - 1 do total = total + m[i & 1023] end
  return total
end
function cases.list_add(n)
  local a = {}
  for i = 0, n - 1 do a[#a + 1] = i end
  return #a
end
function cases.list_read(n)
  local a, total = before, 0
  for i = 0, n - 1 do total = total + a[i + 1] end
  return total
end
function cases.walk(n)
  local s, total = letters(n), 0
  for i = 1, n do total = total + string.byte(s:sub(i, i)) end
  return total
end
function cases.upper(n)
  local s, total = before, 0
  for i = 1, n do total = total + string.byte(string.upper(s), i) end
  return total
end
function cases.copy(n)
  local s, total = before, 0
  for i = 0, n - 1 do total = total + string.byte(s:sub(262145 + i, 262144 + i + 524288), 524288) end
  return total
end
function cases.pos(n)
  local s, total = before, 0
  for i = 1, n do total = total + string.find(s, "needle", 1, true) end
  return total
end
local count = math.floor(tonumber(arg[2]))
local start = os.clock()
local result = cases[arg[1]](count)
print(string.format("%.6f %.17g", os.clock() - start, result))
)";

struct PeerProgram {
    const char* program;
    const char* source;
    const char* suffix;
    std::string script{};  // written once, removed at the end
    bool installed = false;
};

struct PeerRun {
    double seconds = 0;
    double result = 0;
    bool ran = false;
};

// Runs one case in the peer; `ran` stays false when the program is missing or fails.
PeerRun RunPeer(const PeerProgram& peer, const char* peerCase, double count) {
    PeerRun run;
    if (!peer.installed) return run;
    // Started as a child this program waits for: a SIGINT or SIGTERM that ends the benchmark ends
    // the peer too.
    char countText[64];
    std::snprintf(countText, sizeof countText, "%.0f", count);
    std::string output;
    const bool ok = HostProcess_RunCapture(peer.program, {peer.script, peerCase, countText}, output) == 0;
    std::istringstream in(output);
    run.ran = ok && static_cast<bool>(in >> run.seconds >> run.result);
    return run;
}

struct Row {
    std::string name;
    const char* peerCase;  // the peers' function
    double count;          // the peers' argument
    CCode* unit;           // the runner's code, run once a round
    VLObjectBase* self;
    double expected;          // every side's result
    double target;            // the ratio to lua5.4 the row must stay within
    double pythonTarget = 1;  // and the ratio to python3 it must stay below (within, when over 1)
    double best = 0;
    bool runnerRight = true;
    double runnerResult = 0;
    std::array<PeerRun, 2> peers{};
    void (*prepare)() = nullptr;  // before each of the runner's rounds, untimed
};

double RunRunner(Row& row) {
    if (row.prepare) row.prepare();
    const std::clock_t start = std::clock();
    ScriptValue result;
    VM_ExecuteCode(row.unit, row.self, row.self, &result, nullptr, 0, nullptr);
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (result.Kind() == VALUE_STRING)
        row.runnerResult = static_cast<double>(std::strlen(ScriptValue_GetCString(&result)));
    else
        row.runnerResult = ScriptValue_ToReal(result);
    row.runnerRight = row.runnerRight && row.runnerResult == row.expected;
    ScriptValue_Free(&result);
    return seconds;
}

double Fib(int n) { return n < 2 ? n : Fib(n - 1) + Fib(n - 2); }

// ---- built-in calls: data structures and string built-ins ---------------------------------------

// A built-in's index by name; the benchmark stops when one is missing.
int32_t BuiltinIndex(const char* name) {
    int32_t index = -1;
    if (!Function_Find(name, &index)) {
        std::printf("%s is not registered\n", name);
        std::exit(1);
    }
    return index;
}

void CallBuiltin(Code& c, const char* name, int32_t argc) {
    c.words.insert(c.words.end(),
                   {Word(0xD9, kInt32, 0, static_cast<uint16_t>(argc)), static_cast<uint32_t>(BuiltinIndex(name))});
}

// A text of the game's string table, added after the entries already there; its index.
int32_t AddGameString(const std::string& text) {
    static std::vector<std::unique_ptr<std::string>> kept;
    std::vector<const char*> table;
    for (int32_t i = 0; VM_GameString(i); ++i) table.push_back(VM_GameString(i));
    kept.push_back(std::make_unique<std::string>(text));
    table.push_back(kept.back()->c_str());
    VM_SetGameStrings(table);
    return static_cast<int32_t>(table.size()) - 1;
}

void PushText(Code& c, int32_t entry) {
    c.words.insert(c.words.end(), {Word(0xC0, kString), static_cast<uint32_t>(entry)});
    c.Op(0x07, kString, kVariable);
}

// i & mask as a value, i the loop's counter
void PushIndexMasked(Code& c, int32_t mask) {
    PushVar(c, Encoding{}, kIndex);
    c.Op(0x07, kVariable, kInt32);
    c.words.push_back(Word(0x84, kImmediate, 0, static_cast<uint16_t>(mask)));
    c.Op(0x0E, kInt32, kInt32);
    c.Op(0x07, kInt32, kVariable);
}

// i + offset as a value
void PushIndexPlus(Code& c, double offset) {
    const Encoding e;
    PushVar(c, e, kIndex);
    c.Op(0x0C, Constant(c, e, offset), kVariable);
}

// total = total + (the value on top)
void AddToTotal(Code& c) {
    const Encoding e;
    PushVar(c, e, kTotal);
    c.Op(0x0C, kVariable, kVariable);
    PopVar(c, e, kTotal);
}

// Before: `before(c)`; then for i < count: `body(c)`; then `after(c)`, which leaves the result on
// the stack. The locals: total, i, and two more for the row (kArray, kText).
template <typename Before, typename Body, typename After>
Code IndexLoop(double count, Before before, Body body, After after) {
    Code c;
    const Encoding e;
    PopVar(c, e, kTotal, Constant(c, e, 0));
    before(c);
    PopVar(c, e, kIndex, Constant(c, e, 0));
    const int32_t loop = c.Here();
    PushVar(c, e, kIndex);
    c.Op(0x15, Constant(c, e, count), kVariable, 1);
    const int32_t exit = c.Here();
    c.Raw(0);
    body(c);
    CloseLoop(c, e, loop, exit);
    after(c);
    c.Raw(Word(0x9C, kVariable));
    return c;
}

constexpr int32_t kMapKeys = 1024;  // the map rows' keys: i & 1023

// m = ds_map_create(); ds_map_set(m, i & 1023, i) for i < count; the value at 1023, the map destroyed
Code MapSet(double count) {
    const Encoding e;
    return IndexLoop(
        count,
        [&](Code& c) {
            CallBuiltin(c, "ds_map_create", 0);
            PopVar(c, e, kArray);
        },
        [&](Code& c) {
            PushVar(c, e, kIndex);
            PushIndexMasked(c, kMapKeys - 1);
            PushVar(c, e, kArray);
            CallBuiltin(c, "ds_map_set", 3);
            c.Raw(Word(0x9E, kVariable));
        },
        [&](Code& c) {
            Constant(c, e, kMapKeys - 1);
            PushVar(c, e, kArray);
            CallBuiltin(c, "ds_map_find_value", 2);
            PushVar(c, e, kArray);
            CallBuiltin(c, "ds_map_destroy", 1);
            c.Raw(Word(0x9E, kVariable));
        });
}

// total + ds_map_find_value(map, i & 1023) for i < count, over a map of the keys 0 to 1023 (each
// its own value) made before
Code MapFind(double count, int32_t map) {
    const Encoding e;
    return IndexLoop(
        count, [&](Code& c) { PopVar(c, e, kArray, Constant(c, e, map)); },
        [&](Code& c) {
            PushIndexMasked(c, kMapKeys - 1);
            PushVar(c, e, kArray);
            CallBuiltin(c, "ds_map_find_value", 2);
            AddToTotal(c);
        },
        [&](Code& c) { PushVar(c, e, kTotal); });
}

// l = ds_list_create(); ds_list_add(l, i) for i < count; its size, the list destroyed
Code ListAdd(double count) {
    const Encoding e;
    return IndexLoop(
        count,
        [&](Code& c) {
            CallBuiltin(c, "ds_list_create", 0);
            PopVar(c, e, kArray);
        },
        [&](Code& c) {
            PushVar(c, e, kIndex);
            PushVar(c, e, kArray);
            CallBuiltin(c, "ds_list_add", 2);
            c.Raw(Word(0x9E, kVariable));
        },
        [&](Code& c) {
            PushVar(c, e, kArray);
            CallBuiltin(c, "ds_list_size", 1);
            PushVar(c, e, kArray);
            CallBuiltin(c, "ds_list_destroy", 1);
            c.Raw(Word(0x9E, kVariable));
        });
}

// total + ds_list_find_value(list, i) for i < count, over a list of 0 to count - 1 made before
Code ListRead(double count, int32_t list) {
    const Encoding e;
    return IndexLoop(
        count, [&](Code& c) { PopVar(c, e, kArray, Constant(c, e, list)); },
        [&](Code& c) {
            PushVar(c, e, kIndex);
            PushVar(c, e, kArray);
            CallBuiltin(c, "ds_list_find_value", 2);
            AddToTotal(c);
        },
        [&](Code& c) { PushVar(c, e, kTotal); });
}

// s = the text; total + ord(string_char_at(s, i + 1)) for i < its length
Code CharWalk(double count, int32_t text) {
    const Encoding e;
    return IndexLoop(
        count,
        [&](Code& c) {
            PushText(c, text);
            PopVar(c, e, kText);
        },
        [&](Code& c) {
            PushIndexPlus(c, 1);
            PushVar(c, e, kText);
            CallBuiltin(c, "string_char_at", 2);
            CallBuiltin(c, "ord", 1);
            AddToTotal(c);
        },
        [&](Code& c) { PushVar(c, e, kTotal); });
}

// s = the text; total + string_ord_at(string_upper(s), i + 1) for i < count
Code UpperRounds(double count, int32_t text) {
    const Encoding e;
    return IndexLoop(
        count,
        [&](Code& c) {
            PushText(c, text);
            PopVar(c, e, kText);
        },
        [&](Code& c) {
            PushIndexPlus(c, 1);
            PushVar(c, e, kText);
            CallBuiltin(c, "string_upper", 1);
            CallBuiltin(c, "string_ord_at", 2);
            AddToTotal(c);
        },
        [&](Code& c) { PushVar(c, e, kTotal); });
}

// s = the text; total + string_ord_at(string_copy(s, start + i, length), length) for i < count
Code CopyRounds(double count, int32_t text, double start, double length) {
    const Encoding e;
    return IndexLoop(
        count,
        [&](Code& c) {
            PushText(c, text);
            PopVar(c, e, kText);
        },
        [&](Code& c) {
            Constant(c, e, length);
            Constant(c, e, length);
            PushIndexPlus(c, start);
            PushVar(c, e, kText);
            CallBuiltin(c, "string_copy", 3);
            CallBuiltin(c, "string_ord_at", 2);
            AddToTotal(c);
        },
        [&](Code& c) { PushVar(c, e, kTotal); });
}

// s = the text; total + string_pos(needle, s) for i < count
Code PosRounds(double count, int32_t text, int32_t needle) {
    const Encoding e;
    return IndexLoop(
        count,
        [&](Code& c) {
            PushText(c, text);
            PopVar(c, e, kText);
        },
        [&](Code& c) {
            PushVar(c, e, kText);
            PushText(c, needle);
            CallBuiltin(c, "string_pos", 2);
            AddToTotal(c);
        },
        [&](Code& c) { PushVar(c, e, kTotal); });
}

// "abcdefghij" repeated to `length` characters, as the peers make it
std::string Letters(size_t length) {
    std::string text;
    text.reserve(length);
    while (text.size() < length) text += "abcdefghij";
    text.resize(length);
    return text;
}

// The megabyte rows' target is 3 times python3 alone: Lua's byte functions are no match for
// the character built-ins (its plain find is a memchr).
constexpr double kNoLuaTarget = 1e300;

struct BuiltinRows {
    size_t walkFirst = 0;  // the two walks' rows, the second over 4 times the characters
    size_t walkSecond = 0;
};

// The rows of built-in calls: ds_map and ds_list operations (1,000,000 each), a walk over every
// character of a text by index at two lengths, and string_upper, string_copy and string_pos on a
// megabyte. The structures the read rows read are made here, before any clock starts.
BuiltinRows AddBuiltinRows(std::vector<Row>& rows, double scale) {
    const double calls = 1e6 * scale;
    const auto whole = static_cast<int64_t>(calls);
    double lastAt1023 = 0, maskedSum = 0;
    for (int64_t i = 0; i < whole; ++i) {
        if ((i & (kMapKeys - 1)) == kMapKeys - 1) lastAt1023 = static_cast<double>(i);
        maskedSum += static_cast<double>(i & (kMapKeys - 1));
    }
    const auto map = static_cast<int32_t>(DsMap_Create());
    for (int32_t k = 0; k < kMapKeys; ++k) {
        const ScriptValue key = ScriptValue::Real(k);
        DsMap_Find(map)->Set(key, key, nullptr);
    }
    const int32_t list = DsList_Create();
    for (int64_t i = 0; i < whole; ++i) DsList_Find(list)->Add(ScriptValue::Real(static_cast<double>(i)));
    rows.push_back(
        {"ds_map: set, 1M over 1,024 keys", "map_set", calls, Unit(MapSet(calls), "map_set"), nullptr, lastAt1023, 2});
    rows.push_back(
        {"ds_map: find_value, 1M", "map_find", calls, Unit(MapFind(calls, map), "map_find"), nullptr, maskedSum, 2});
    rows.push_back({"ds_list: add, 1M", "list_add", calls, Unit(ListAdd(calls), "list_add"), nullptr, calls, 2});
    rows.push_back({"ds_list: find_value, 1M", "list_read", calls, Unit(ListRead(calls, list), "list_read"), nullptr,
                    calls * (calls - 1) / 2, 2});

    BuiltinRows kept;
    const double shortWalk = 50000 * scale;
    for (const double length : {shortWalk, 4 * shortWalk}) {
        const std::string text = Letters(static_cast<size_t>(length));
        double sum = 0;
        for (const char ch : text) sum += static_cast<unsigned char>(ch);
        (length == shortWalk ? kept.walkFirst : kept.walkSecond) = rows.size();
        char name[64];
        std::snprintf(name, sizeof name, "walk: string_char_at, %.0fk chars", length / 1000);
        rows.push_back({name, "walk", length, Unit(CharWalk(length, AddGameString(text)), "walk"), nullptr, sum, 2, 3});
    }

    const size_t megabyte = 1 << 20;
    const int32_t big = AddGameString(Letters(megabyte));
    const double rounds = 20 * scale;
    const auto wholeRounds = static_cast<int64_t>(rounds);
    double upperSum = 0, copySum = 0;
    const std::string letters = Letters(megabyte);
    constexpr double kCopyStart = 262145, kCopyLength = 524288;
    for (int64_t i = 0; i < wholeRounds; ++i) {
        upperSum += 'A' + static_cast<double>(i % 10);
        copySum += static_cast<unsigned char>(letters[static_cast<size_t>(kCopyStart - 1 + kCopyLength - 1) + i]);
    }
    rows.push_back({"string_upper, 1 MB", "upper", rounds, Unit(UpperRounds(rounds, big), "upper"), nullptr, upperSum,
                    kNoLuaTarget, 3});
    rows.push_back({"string_copy, 512 KB of 1 MB", "copy", rounds,
                    Unit(CopyRounds(rounds, big, kCopyStart, kCopyLength), "copy"), nullptr, copySum, kNoLuaTarget, 3});
    const int32_t haystack = AddGameString(Letters(megabyte - 6) + "needle");
    const int32_t needle = AddGameString("needle");
    rows.push_back({"string_pos, 1 MB, found at the end", "pos", rounds,
                    Unit(PosRounds(rounds, haystack, needle), "pos"), nullptr,
                    rounds * static_cast<double>(megabyte - 5), kNoLuaTarget, 3});
    return kept;
}

// The walk over 4 times the characters against the shorter one: a linear walk takes at most 5 times
// as long.
void PrintWalkGrowth(const std::vector<Row>& rows, const BuiltinRows& walks, const char* only) {
    const Row& first = rows[walks.walkFirst];
    const Row& second = rows[walks.walkSecond];
    if (first.best <= 0 || second.best <= 0 || only) return;
    const double growth = second.best / first.best;
    std::printf("walk over 4x the characters: %.2fx the time (%s 5)\n", growth, growth <= 5 ? "within" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_bytecode [SCALE] [ROW]")) return 0;
    const double scale = argc > 1 ? std::atof(argv[1]) : 1;
    const char* only = argc > 2 ? argv[2] : nullptr;
    Runner_ResetAll();
    Function_RegisterAll();
    Variable_InitNameTables(8, 8, 0);
    VM_Install();
    VM_SetGameStrings({"xyz", "ab"});
    g_GlobalObject = VLObjectBase_Alloc(8, VALUE_UNSET, false);
    VLObjectBase* self = VLObjectBase_Alloc(8, VALUE_UNSET, false);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int32_t absIndex = -1;
    if (!Function_Find("abs", &absIndex)) {
        std::printf("abs is not registered\n");
        return 1;
    }

    const double loops = 2e6 * scale, fibN = 27, others = 1e6 * scale;
    const double loopSum = loops * (loops - 1) / 2;
    struct LoopForm {
        const char* name;
        Encoding encoding;
        const char* peerCase;
    };
    const LoopForm loopForms[] = {
        {"loop: locals push.v, push.i+conv", {Scope::Local, Constants::PushConv}, "loop_locals"},
        {"loop: locals push.l, push.i+conv", {Scope::LocalL, Constants::PushConv}, "loop_locals"},
        {"loop: locals push.v, immediates typed", {Scope::Local, Constants::Immediate}, "loop_locals"},
        {"loop: locals push.l, immediates typed", {Scope::LocalL, Constants::Immediate}, "loop_locals"},
        {"loop: locals push.v, push.d typed", {Scope::Local, Constants::Double}, "loop_locals"},
        {"loop: locals push.l, push.l (int64)", {Scope::LocalL, Constants::Long}, "loop_locals"},
        {"loop: self.x, push.i+conv", {Scope::Self, Constants::PushConv}, "loop_fields"},
        {"loop: self.x, immediates typed", {Scope::Self, Constants::Immediate}, "loop_fields"},
        {"loop: global.x, push.i+conv", {Scope::Global, Constants::PushConv}, "loop_globals"},
        {"loop: push.g global, immediates", {Scope::GlobalG, Constants::Immediate}, "loop_globals"},
    };
    std::vector<Row> rows;
    for (const LoopForm& form : loopForms)
        rows.push_back({form.name, form.peerCase, loops, Unit(CountingLoop(form.encoding, loops), form.name),
                        form.encoding.scope == Scope::Self ? self : nullptr, loopSum, 2});
    const struct {
        const char* name;
        Constants constants;
    } fibForms[] = {{"fib(27): push.i+conv", Constants::PushConv},
                    {"fib(27): immediates typed", Constants::Immediate},
                    {"fib(27): push.d typed", Constants::Double}};
    for (const auto& form : fibForms) {
        const int32_t fib = FibScript({Scope::Local, form.constants}, form.name);
        Code caller;
        caller.Small(static_cast<int16_t>(fibN));
        CallScript(caller, fib, 1);
        caller.Raw(Word(0x9C, kVariable));
        rows.push_back({form.name, "fib", fibN, Unit(caller, form.name), nullptr, Fib(static_cast<int>(fibN)), 2});
    }
    rows.push_back({"mixed: self.x, abs(), a[i & 7]", "mixed", others, Unit(Mixed(others, absIndex), "mixed"), self,
                    others / 8 * 36, 2});
    rows.push_back(
        {"array: a[j] = j, 1M appends", "array", others, Unit(ArrayFill(others), "array"), nullptr, others - 1, 2});
    rows.push_back(
        {"strings: t = s + \"ab\"", "strings", others, Unit(ShortStrings(others), "strings"), nullptr, 5, 2, 2});
    const BuiltinRows builtinRows = AddBuiltinRows(rows, scale);

    // The rows over a room of instances.
    g_InstanceSlotCount = 8;
    MakeRoom();
    int32_t pointDistanceIndex = -1;
    if (!Function_Find("point_distance", &pointDistanceIndex)) {
        std::printf("point_distance is not registered\n");
        return 1;
    }
    const double frames = 1000 * scale, rounds = 10000 * scale;
    const size_t firstRoomRow = rows.size();
    rows.push_back(
        {"with: locals loop, then one with (all)", "loop_with", loops, LoopWithBlock(loops), g_things[0], loopSum, 2});
    rows.push_back({"game step: 1,000 instances", "game_step", frames, GameStep(frames, pointDistanceIndex, absIndex),
                    g_things[0], GameStepTotal(static_cast<int32_t>(frames)), 2});
    rows.push_back({"with (all): 1,000 instances x 10,000", "with_all", rounds, WithAll(rounds), g_things[0],
                    kInstances * rounds * (rounds + 1) / 2, 2});
    for (size_t r = firstRoomRow; r < rows.size(); ++r) rows[r].prepare = ResetRoom;

    PeerProgram peers[] = {{"python3", kPythonPeer, ".py"}, {"lua5.4", kLuaPeer, ".lua"}};
    const bool withPeers = only == nullptr;
    if (withPeers) {
        const std::string stem =
            "bench_bytecode_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        for (PeerProgram& peer : peers) {
            char command[256];
            std::snprintf(command, sizeof command, "command -v %s >/dev/null 2>&1", peer.program);
            peer.installed = std::system(command) == 0;
            if (!peer.installed) {
                std::printf("(%s not found: no peer)\n", peer.program);
                continue;
            }
            peer.script = (std::filesystem::temp_directory_path() / (stem + peer.suffix)).string();
            std::ofstream(peer.script) << peer.source;
        }
        const int cpu = bench::StayOnThisProcessor();
        if (cpu >= 0) std::printf("on processor %d, best of 3 rounds taking turns with the peers\n", cpu);
    }
    const int32_t turns = withPeers ? 3 : 1;
    for (int32_t turn = 0; turn < turns; ++turn) {
        for (Row& row : rows) {
            if (only && row.name.rfind(only, 0) != 0) continue;
            const double seconds = RunRunner(row);
            if (row.best == 0 || seconds < row.best) row.best = seconds;
            for (int32_t p = 0; withPeers && p < 2; ++p) {
                const PeerRun run = RunPeer(peers[p], row.peerCase, row.count);
                if (!run.ran) continue;
                PeerRun& best = row.peers[p];
                if (!best.ran || run.seconds < best.seconds) best = run;
            }
        }
    }
    std::printf("%-40s %10s %10s %8s %10s %8s  %s\n", "row", "runner s", "python3 s", "/python", "lua5.4 s", "/lua",
                "check");
    bool allRight = true;
    for (const Row& row : rows) {
        if (only && row.name.rfind(only, 0) != 0) continue;
        std::printf("%-40s %10.4f", row.name.c_str(), row.best);
        bool right = row.runnerRight;
        bool within = true;
        for (int32_t p = 0; p < 2; ++p) {
            const PeerRun& peer = row.peers[p];
            if (!peer.ran) {
                std::printf(" %10s %8s", "-", "-");
                continue;
            }
            const double ratio = peer.seconds > 0 ? row.best / peer.seconds : 0;
            std::printf(" %10.4f %8.2f", peer.seconds, ratio);
            right = right && peer.result == row.expected;
            if (p == 1 && ratio > row.target) within = false;
            if (p == 0 && (row.pythonTarget > 1 ? ratio > row.pythonTarget : ratio >= 1)) within = false;
        }
        std::printf("  %s%s\n", right ? "results agree" : "RESULTS DIFFER",
                    withPeers && (row.peers[0].ran || row.peers[1].ran) && !within ? ", outside target" : "");
        if (!right) std::printf("    runner %.17g, expected %.17g\n", row.runnerResult, row.expected);
        allRight = allRight && right;
    }
    if (withPeers)
        std::printf(
            "targets: within %.0fx of lua5.4 and below python3 on every row (strings: within 2x of both; "
            "walks: within 2x of lua5.4 and 3x of python3; megabyte built-ins: within 3x of python3)\n",
            rows.front().target);
    PrintWalkGrowth(rows, builtinRows, only);
    for (PeerProgram& peer : peers) {
        std::error_code ignored;
        if (!peer.script.empty()) std::filesystem::remove(peer.script, ignored);
    }
    for (Row& row : rows) delete row.unit;
    FreeRoom();
    VLObjectBase_Free(self, false);
    VLObjectBase_Free(g_GlobalObject, false);
    g_GlobalObject = nullptr;
    Script_FreeAll(true);
    Runner_ResetAll();
    return allRight ? 0 : 1;
}
