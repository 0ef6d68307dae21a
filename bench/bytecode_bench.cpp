// The interpreter's speed on plain script work: a counting loop over locals (push, arithmetic,
// comparison, branch, store) and a recursive script call, each run as bytecode. Prints the time of
// each and the instructions executed per second, to compare builds of the interpreter.
//
// Usage: bench_bytecode [LOOP_COUNT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/VM_Cells.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Script/Script_Main.h"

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

// total = 0; for (i = 0; i < count; i++) total += i; return total   (15 instructions a round)
Code CountingLoop(double count) {
    Code c;
    c.Small(0).PopLocal(0).Small(0).PopLocal(1);
    const int32_t loop = c.Here();
    c.PushLocal(0).Real(count).Op(0x15, kDouble, kVariable, 1);
    const int32_t exit = c.Here();
    c.Raw(0);  // bf to the end, patched below
    c.PushLocal(1).PushLocal(0).Op(0x0C, kVariable, kVariable).PopLocal(1);
    c.PushLocal(0).Small(1).Op(0x0C, kVariable, kVariable).PopLocal(0);
    c.Raw(Branch(0xB6, loop - c.Here()));
    c.words[static_cast<size_t>(exit)] = Branch(0xB8, c.Here() - exit);
    c.PushLocal(1).Raw(Word(0x9C, kVariable));
    return c;
}

// depth(n) = n <= 0 ? 0 : n + depth(n - 1)
int32_t DepthScript() {
    Code c;
    c.Argument0().Small(0).Op(0x15, kVariable, kVariable, 2).Raw(Branch(0xB8, 4));
    c.Small(0).Raw(Word(0x9C, kVariable));
    const int32_t self = Script_Add("depth", -1);
    c.Argument0().Argument0().Small(1).Op(0x0D, kVariable, kVariable);
    c.words.insert(c.words.end(), {Word(0xD9, kInt32, 0, 1), static_cast<uint32_t>(100000 + self)});
    c.Op(0x0C, kVariable, kVariable).Raw(Word(0x9C, kVariable));
    Script_GetByIndex(self)->code = Unit(c, "depth");
    return self;
}

void Time(const char* what, CCode* unit, int32_t rounds, double instructionsPerRound) {
    const auto start = std::chrono::steady_clock::now();
    ScriptValue result;
    for (int32_t i = 0; i < rounds; ++i) {
        ScriptValue_Free(&result);
        VM_ExecuteCode(unit, nullptr, nullptr, &result, nullptr, 0, nullptr);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-34s %10.4f s  %8.1f M instructions/s  (result %g)\n", what, seconds,
                instructionsPerRound * rounds / seconds / 1e6, result.real);
    ScriptValue_Free(&result);
}

}  // namespace

int main(int argc, char** argv) {
    const double count = argc > 1 ? std::atof(argv[1]) : 2e6;
    Runner_ResetAll();
    Variable_InitNameTables(4, 4, 0);
    VM_Install();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CCode* loop = Unit(CountingLoop(count), "loop");
    Time("counting loop over locals", loop, 1, 15 * count);
    const int32_t depth = DepthScript();
    Code caller;
    caller.Small(500).Raw(Word(0xD9, kInt32, 0, 1)).Raw(static_cast<uint32_t>(100000 + depth));
    caller.Raw(Word(0x9C, kVariable));
    CCode* calls = Unit(caller, "calls");
    const int32_t rounds = static_cast<int32_t>(count / 500);
    Time("recursive script calls (500 deep)", calls, rounds, 501.0 * 15);
    delete loop;
    delete calls;
    Script_FreeAll(true);
    Runner_ResetAll();
    return 0;
}
