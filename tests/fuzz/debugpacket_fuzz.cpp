// Debugger packets (the debugger link): whatever a peer sends once the handshake is done, handled
// in the seed game's first room. Replies are built and not sent.
#include <cstdlib>
#include <string>

#include "Files/Code/VM_Exec.h"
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

std::vector<FuzzSeed> Fuzz_Seeds() {
    std::vector<FuzzSeed> seeds;
    int n = 0;
    for (const std::vector<uint8_t>& packet : DebugSamplePackets()) {
        seeds.push_back({"packet-" + std::to_string(n++) + ".bin", packet});
    }
    return seeds;
}
