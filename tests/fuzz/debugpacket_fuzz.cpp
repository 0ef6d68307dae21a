// Debugger packets (the debugger link): whatever a peer sends once the handshake is done, handled
// in the seed game's first room. Replies are built and not sent.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Interpreter/VM_Exec.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Debug/DebugPacketSamples.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/FuzzWorld.h"

namespace {

void StartSeedGame() {
    static bool started = false;
    if (started) return;
    started = true;
    static const std::vector<uint8_t> game = FuzzWorld_SeedGame();
    if (!FuzzWorld_LoadGame(game.data(), game.size())) std::abort();
    FuzzWorld_StartGame();
    VM_Install();
    Debug_InstallServices();
    std::atexit(FuzzWorld_FreeGame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartSeedGame();
    if (size > 1 << 20) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    Debug_ProcessPacket(nullptr, bytes.data(), bytes.size());
    // A pause asked for by one input would only hold frames, which this harness does not run.
    Debug_SetPaused(false);
    return 0;
}

#ifdef RUNNER_LIBFUZZER
namespace {

uint32_t ReadLE32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// The code bytes of the first block of a watch packet (command 10): after the header, the watch
// count, the watch's id, the block's name and the code's size.
bool FindWatchCode(const uint8_t* data, size_t size, size_t* offset, size_t* length) {
    if (size < 28 || ReadLE32(data + 12) != 10) return false;
    const size_t nameLength = ReadLE32(data + 24);
    if (nameLength > size - 28 || size - 28 - nameLength < 4) return false;
    const size_t at = 28 + nameLength;
    const size_t code = ReadLE32(data + at);
    if (code > size - at - 4) return false;
    *offset = at + 4;
    *length = code;
    return true;
}

}  // namespace

// Most changes to a watch packet go to its code block, whose framing then stays intact: the
// interpreter, not the packet reader, meets the damage.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    size_t offset = 0, length = 0;
    if ((seed & 3) == 0 || !FindWatchCode(data, size, &offset, &length) || length == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    LLVMFuzzerMutate(data + offset, length, length);
    return size;
}
#endif

namespace {

// Watch blocks of several shapes, as the mutations start from: a constant, arithmetic on a
// duplicated value, a built-in call, a with block over the instances of the first object, strings.
std::vector<std::vector<uint32_t>> WatchBlocks() {
    std::vector<std::vector<uint32_t>> blocks = {DebugConstantCode(2.5)};
    // push.i.e 3; conv.i.v; dup.v; add.v.v; ret.v
    blocks.push_back({0x840F0003u, 0x07520000u, 0x86050000u, 0x0C550000u, 0x9C050000u});
    // push.i.e -5; conv.i.v; call.i #0 1; ret.v
    blocks.push_back({0x840FFFFBu, 0x07520000u, 0xD9020001u, 0u, 0x9C050000u});
    // push.i.e 0; pushenv +2; popenv -1; push.i.e 1; conv.i.v; ret.v
    blocks.push_back({0x840F0000u, 0xBA000002u, 0xBB7FFFFFu, 0x840F0001u, 0x07520000u, 0x9C050000u});
    // push.i.e 7; conv.i.v; push.i.e 2; conv.i.v; mul.v.v; neg.v.v; ret.v
    blocks.push_back({0x840F0007u, 0x07520000u, 0x840F0002u, 0x07520000u, 0x08550000u, 0x11550000u, 0x9C050000u});
    return blocks;
}

}  // namespace

std::vector<FuzzSeed> Fuzz_Seeds() {
    std::vector<FuzzSeed> seeds;
    int n = 0;
    for (const std::vector<uint8_t>& packet : DebugSamplePackets()) {
        seeds.push_back({"packet-" + std::to_string(n++) + ".bin", packet});
    }
    n = 0;
    for (const std::vector<uint32_t>& block : WatchBlocks()) {
        seeds.push_back(
            {"watch-" + std::to_string(n++) + ".bin", DebugPacket(10, DebugPayload().U32(1).U32(1).Block(block))});
    }
    return seeds;
}
