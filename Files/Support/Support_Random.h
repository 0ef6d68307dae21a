#pragma once
// The process-wide pseudo-random generator: WELL512, seeded by a linear congruential expansion
// of one 32-bit seed. Seeded with 0 at program load, so a game that never reseeds sees the same
// numbers on every run. Used on the main thread only; it holds no lock.

#include <cstdint>

// Stores the seed and refills the state; returns the seed.
int32_t Random_SetSeed(int32_t seed);
// The last seed given.
int32_t Random_GetSeed();
// The next 32-bit output.
uint32_t Random_Next();
// An integer in [0, |n| − 1]; 0 for n = 0.
uint32_t Random_IRandom(int32_t n);
// A double in [0, x), or (x, 0] for negative x.
double Random_Random(double x);
// Switches the tempering mask to the older generator's (0xDA442D20) or back (0xDA442D24).
void Random_UseOldVersion(uint8_t flag);

// The generator's state, for tests and diagnostics.
struct RandomState {
    uint32_t words[16];
    int32_t index;
    int32_t seed;
    uint32_t mask;
};
const RandomState& Random_State();
