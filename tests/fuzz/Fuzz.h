#pragma once
// What every fuzz harness provides. Under libFuzzer (the clang build of tests/fuzz/fuzz.sh) the
// engine calls the entry point; in the normal build Replay_main.cpp calls it for every file of the
// seed corpus and of tests/fuzz/regressions/, and asks the harness for its seeds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One input, as libFuzzer defines it. Returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A few valid inputs (name, bytes) from which a campaign starts.
struct FuzzSeed {
    std::string name;
    std::vector<uint8_t> bytes;
};
std::vector<FuzzSeed> Fuzz_Seeds();

inline std::vector<uint8_t> Fuzz_Bytes(const std::string& text) { return {text.begin(), text.end()}; }
