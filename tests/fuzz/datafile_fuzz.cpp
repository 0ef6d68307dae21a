// Game data files: the runner's start-up reads the bytes as it would read a file given with -game,
// prepares what was loaded and shuts down again.
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWorld_LoadGame(data, size);
    FuzzWorld_FreeGame();
    return 0;
}

std::vector<FuzzSeed> Fuzz_Seeds() {
    return {{"game.win", FuzzWorld_SeedGame()}, {"older.win", FuzzWorld_SeedOlderGame()}};
}
