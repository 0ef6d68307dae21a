// The interpreter's speed on plain script work: a counting loop over locals (push, arithmetic,
// comparison, branch, store) and a recursive script call, each run as bytecode. Prints the time of
// each and the instructions executed per second, and beside them the time of the same loop and the
// same recursion written in Python and in Lua and run by python3 and lua5.4 (each when it is
// installed) in the same run. Times are processor time, so that a machine shared with other work
// compares them fairly. The runner's timings and the peers take turns for a few rounds, all on the
// one processor the benchmark started on (the peers inherit it), and each figure is its best round:
// on a shared machine one processor can run slower than another for a while, and a ratio taken
// across two of them says more about the machine than about the interpreters. With `loop` or
// `calls` only that part runs, once, without peers (for a profiler).
//
// Usage: bench_bytecode [LOOP_COUNT] [loop|calls]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/VM_Cells.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Script/Script_Main.h"
#include "bench/support/OneProcessor.h"
#include "bench/support/Usage.h"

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

struct Timing {
    double seconds = 0;
    double result = 0;
};

Timing Time(CCode* unit, int32_t rounds) {
    const std::clock_t start = std::clock();
    ScriptValue result;
    for (int32_t i = 0; i < rounds; ++i) {
        ScriptValue_Free(&result);
        VM_ExecuteCode(unit, nullptr, nullptr, &result, nullptr, 0, nullptr);
    }
    Timing timing{static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, result.real};
    ScriptValue_Free(&result);
    return timing;
}

// The same work in Python and in Lua: the loop, then the recursion as many rounds; each prints the
// two times.
constexpr const char* kPythonPeer = R"(import sys, time
sys.setrecursionlimit(10000)
count = int(float(sys.argv[1]))
def loop(n):
    total = 0
    i = 0
    while i < n:
        total = total + i
        i = i + 1
    return total
def depth(n):
    return 0 if n <= 0 else n + depth(n - 1)
start = time.process_time()
loop(count)
print(time.process_time() - start)
start = time.process_time()
for _ in range(count // 500):
    depth(500)
print(time.process_time() - start)
)";

constexpr const char* kLuaPeer = R"(local count = math.floor(tonumber(arg[1]))
local function loop(n)
  local total = 0
  local i = 0
  while i < n do
    total = total + i
    i = i + 1
  end
  return total
end
local function depth(n)
  if n <= 0 then return 0 else return n + depth(n - 1) end
end
local start = os.clock()
loop(count)
print(os.clock() - start)
start = os.clock()
for _ = 1, count // 500 do depth(500) end
print(os.clock() - start)
)";

struct Peer {
    const char* program;
    const char* source;
    const char* suffix;
    double loopSeconds = 0;
    double callSeconds = 0;
    bool ran = false;
};

// Runs the peer's script; `ran` stays false when the program is not installed or fails.
void RunPeer(double count, Peer* peer) {
    char command[1024];
    std::snprintf(command, sizeof command, "command -v %s >/dev/null 2>&1", peer->program);
    if (std::system(command) != 0) return;
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string stem =
        "bench_bytecode_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::filesystem::path script = folder / (stem + peer->suffix), output = folder / (stem + ".txt");
    std::ofstream(script) << peer->source;
    std::snprintf(command, sizeof command, "%s '%s' %.0f > '%s' 2>/dev/null", peer->program, script.c_str(), count,
                  output.c_str());
    const bool ran = std::system(command) == 0;
    std::ifstream in(output);
    peer->ran = ran && static_cast<bool>(in >> peer->loopSeconds >> peer->callSeconds);
    std::error_code ignored;
    std::filesystem::remove(script, ignored);
    std::filesystem::remove(output, ignored);
}

void KeepBest(Timing* best, const Timing& round) {
    if (best->seconds == 0 || round.seconds < best->seconds) *best = round;
}

void KeepBest(Peer* best, const Peer& round) {
    if (!round.ran) return;
    best->loopSeconds = best->ran ? std::min(best->loopSeconds, round.loopSeconds) : round.loopSeconds;
    best->callSeconds = best->ran ? std::min(best->callSeconds, round.callSeconds) : round.callSeconds;
    best->ran = true;
}

void Print(const char* what, const Timing& timing, double instructions, const Peer* peers, int32_t peerCount,
           bool calls) {
    std::printf("%-34s %8.4f s CPU %7.1f M instructions/s", what, timing.seconds, instructions / timing.seconds / 1e6);
    for (int32_t i = 0; i < peerCount; ++i) {
        if (!peers[i].ran) continue;
        const double seconds = calls ? peers[i].callSeconds : peers[i].loopSeconds;
        std::printf("  %s %7.4f s runner/%s %5.2f", peers[i].program, seconds, peers[i].program,
                    seconds > 0 ? timing.seconds / seconds : 0.0);
    }
    std::printf("  (result %g)\n", timing.result);
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_bytecode [COUNT] [loop|calls]")) return 0;
    const double count = argc > 1 ? std::atof(argv[1]) : 2e6;
    const char* part = argc > 2 ? argv[2] : "";
    const bool runLoop = std::strcmp(part, "calls") != 0, runCalls = std::strcmp(part, "loop") != 0;
    Runner_ResetAll();
    Variable_InitNameTables(4, 4, 0);
    VM_Install();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CCode* loop = Unit(CountingLoop(count), "loop");
    const int32_t depth = DepthScript();
    Code caller;
    caller.Small(500).Raw(Word(0xD9, kInt32, 0, 1)).Raw(static_cast<uint32_t>(100000 + depth));
    caller.Raw(Word(0x9C, kVariable));
    CCode* calls = Unit(caller, "calls");
    const int32_t rounds = static_cast<int32_t>(count / 500);
    Peer peers[] = {{"python3", kPythonPeer, ".py"}, {"lua5.4", kLuaPeer, ".lua"}};
    const bool both = runLoop && runCalls;
    const int32_t turns = both ? 5 : 1;
    if (both) {
        const int cpu = bench::StayOnThisProcessor();
        if (cpu >= 0) std::printf("on processor %d, best of %d rounds taking turns with the peers\n", cpu, turns);
    }
    Timing loopTime, callTime;
    for (int32_t turn = 0; turn < turns; ++turn) {
        if (runLoop) KeepBest(&loopTime, Time(loop, 1));
        if (runCalls) KeepBest(&callTime, Time(calls, rounds));
        for (Peer& best : peers) {
            if (!both) continue;
            Peer round = best;
            round.ran = false;
            RunPeer(count, &round);
            KeepBest(&best, round);
        }
    }
    for (const Peer& peer : peers) {
        if (both && !peer.ran) std::printf("(%s not found: no peer)\n", peer.program);
    }
    if (runLoop) Print("counting loop over locals", loopTime, 15 * count, peers, both ? 2 : 0, false);
    if (runCalls) Print("recursive script calls (500 deep)", callTime, 501.0 * 15 * rounds, peers, both ? 2 : 0, true);
    delete loop;
    delete calls;
    Script_FreeAll(true);
    Runner_ResetAll();
    return 0;
}
