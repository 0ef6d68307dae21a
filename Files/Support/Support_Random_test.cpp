#include <gtest/gtest.h>

#include "Files/Support/Support_Random.h"

namespace {

TEST(Random, SeedingExpandsTheSeedWithSignedShifts) {
    EXPECT_EQ(Random_SetSeed(0), 0);
    EXPECT_EQ(Random_GetSeed(), 0);
    EXPECT_EQ(Random_State().words[0], 38u);  // 2531011 >> 16
    EXPECT_EQ(Random_State().words[1], 162u);
    EXPECT_EQ(Random_State().index, 0);

    // 12345 × 214013 + 2531011 has its sign bit set: the shift carries it before the mask.
    EXPECT_EQ(Random_SetSeed(12345), 12345);
    EXPECT_EQ(Random_State().words[0], 0x7FFF9DA0u);
}

// Golden outputs of the generator, from an independent model of the algorithm.
TEST(Random, FixedSeedsGiveAFixedSequence) {
    struct Case {
        int32_t seed;
        uint32_t outputs[4];
    };
    const Case cases[] = {
        {0, {0xCDC05DCF, 0xF6780AEF, 0x41457DF1, 0xA5BC7F31}},
        {12345, {0x6645F496, 0x2034EB28, 0x82082B01, 0x7A69ECF3}},
        {-7, {0x3A309741, 0x881D6D40, 0x591C37E0, 0x8A39F570}},
    };
    for (const Case& c : cases) {
        Random_SetSeed(c.seed);
        for (uint32_t expected : c.outputs) EXPECT_EQ(Random_Next(), expected) << c.seed;
    }
    Random_SetSeed(0);
    for (int i = 0; i < 4; ++i) Random_Next();
    EXPECT_EQ(Random_Next(), 0xE07406E7u);  // the sequence goes on past the first words

    // The older tempering mask differs only in bit 2, which (a << 5) never has set.
    Random_UseOldVersion(1);
    Random_SetSeed(0);
    EXPECT_EQ(Random_Next(), 0xCDC05DCFu);
    Random_UseOldVersion(0);
    EXPECT_EQ(Random_State().mask, 0xDA442D24u);
}

TEST(Random, RangesFollowTheBound) {
    Random_SetSeed(99);
    for (int i = 0; i < 2000; ++i) {
        uint32_t value = Random_IRandom(-6);
        ASSERT_LT(value, 6u);
        double real = Random_Random(2.5);
        ASSERT_GE(real, 0.0);
        ASSERT_LT(real, 2.5);
        double negative = Random_Random(-2.0);
        ASSERT_LE(negative, 0.0);
        ASSERT_GT(negative, -2.0);
    }
    Random_SetSeed(5);
    uint32_t positive = Random_IRandom(6);
    Random_SetSeed(5);
    EXPECT_EQ(Random_IRandom(-6), positive);
    EXPECT_EQ(Random_IRandom(0), 0u);

    Random_SetSeed(0);
    EXPECT_DOUBLE_EQ(Random_Random(1.0), 0xCDC05DCFu * 2.3283064365386963e-10);
}

}  // namespace
