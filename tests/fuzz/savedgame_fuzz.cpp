// Saved games (game_load, game_load_buffer): the state read back into a running game, the seed
// game in its first room.
#include <cstdlib>

#include "Files/File/IBuffer.h"
#include "Files/Run/SavedGame.h"
#include "Platform/ProcessExit.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/FuzzWorld.h"

namespace {

// The runner's fatal error for a saved game of another format ends the process, as it does in a
// game. Here that end returns to the harness, which starts a fresh game for the next input: a
// half-loaded game is not a state any player reaches.
struct ProcessEnded {
    int code;
};

bool g_started = false;

void StartSeedGame() {
    if (g_started) return;
    g_started = true;
    static const std::vector<uint8_t> game = FuzzWorld_SeedGame();
    if (!FuzzWorld_LoadGame(game.data(), game.size())) std::abort();
    FuzzWorld_StartGame();
    static bool registered = false;
    if (!registered) {
        registered = true;
        Process_SetExitHandler([](int code) { throw ProcessEnded{code}; });
        // The game is freed before the tables' own destructors run at exit.
        std::atexit([] {
            if (g_started) FuzzWorld_FreeGame();
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartSeedGame();
    if (size > 1 << 24) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    IBuffer buffer(bytes.data(), int(bytes.size()), eBuffer_Fixed, 1, false);
    buffer.m_UsedSize = int(bytes.size());
    try {
        GameState_Load(&buffer);
    } catch (const ProcessEnded&) {
        FuzzWorld_FreeGame();
        g_started = false;
    }
    return 0;
}

std::vector<FuzzSeed> Fuzz_Seeds() {
    StartSeedGame();
    IBuffer buffer(64, eBuffer_Grow, 1);
    GameState_Save(&buffer);
    std::vector<uint8_t> bytes(buffer.m_pData, buffer.m_pData + buffer.m_Position);
    return {{"first-room.sav", bytes}};
}
