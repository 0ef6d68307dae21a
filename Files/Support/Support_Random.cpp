/*
 * Draws each number from sixteen state words and an index that steps backwards through them.
 * Seeding refills the words and resets the index but leaves the mask alone, so the choice of
 * generator survives a reseed. The integer and real forms each take at most one output of
 * Random_Next, so the order of calls decides which numbers later calls get.
 */
#include "Files/Support/Support_Random.h"

namespace {

constexpr uint32_t kMask = 0xDA442D24u;
constexpr uint32_t kOldMask = 0xDA442D20u;
constexpr double kTwoToMinus32 = 2.3283064365386963e-10;

RandomState g_random{{}, 0, 0, kMask};

// At program load.
const int32_t g_seededAtLoad = Random_SetSeed(0);

}  // namespace

int32_t Random_SetSeed(int32_t seed) {
    g_random.seed = seed;
    uint32_t x = static_cast<uint32_t>(seed);
    for (uint32_t& word : g_random.words) {
        // The signed shift keeps the sign bit, then the mask clears it.
        int32_t product = static_cast<int32_t>(x * 214013u + 2531011u);
        x = static_cast<uint32_t>(product >> 16) & 0x7FFFFFFFu;
        word = x;
    }
    g_random.index = 0;
    return seed;
}

int32_t Random_GetSeed() { return g_random.seed; }

uint32_t Random_Next() {
    uint32_t* state = g_random.words;
    int& index = g_random.index;
    uint32_t a = state[index];
    uint32_t c = state[(index + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = state[(index + 9) & 15];
    c ^= c >> 11;
    a = state[index] = b ^ c;
    uint32_t d = a ^ ((a << 5) & g_random.mask);
    // Adding 15 modulo 16 steps back one word: 0 goes to 15, then 14.
    index = (index + 15) & 15;
    a = state[index];
    state[index] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    return state[index];
}

uint32_t Random_IRandom(int32_t n) {
    if (n == 0) return 0;
    // Negating in unsigned arithmetic is defined for the lowest value too: -2147483648 gives the
    // bound 2147483648.
    uint32_t bound = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return Random_Next() % bound;
}

double Random_Random(double x) {
    double r = static_cast<double>(Random_Next()) * kTwoToMinus32;
    return x == 1.0 ? r : r * x;
}

void Random_UseOldVersion(uint8_t flag) { g_random.mask = flag ? kOldMask : kMask; }

const RandomState& Random_State() { return g_random; }
