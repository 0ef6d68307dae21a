// Saved games (game_load, game_load_buffer): the state read back into a running game, the seed
// game in its first room.
#include <cstdlib>

#include "Files/Buffer/IBuffer.h"
#include "Files/Run/SavedGame.h"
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
    // The game is freed before the tables' own destructors run at exit.
    std::atexit(FuzzWorld_FreeGame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartSeedGame();
    if (size > 1 << 24) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    IBuffer buffer(bytes.data(), int(bytes.size()), eBuffer_Fixed, 1, false);
    buffer.m_UsedSize = int(bytes.size());
    GameState_Load(&buffer);
    return 0;
}

std::vector<FuzzSeed> Fuzz_Seeds() {
    StartSeedGame();
    IBuffer buffer(64, eBuffer_Grow, 1);
    GameState_Save(&buffer);
    std::vector<uint8_t> bytes(buffer.m_pData, buffer.m_pData + buffer.m_Position);
    return {{"first-room.sav", bytes}};
}
