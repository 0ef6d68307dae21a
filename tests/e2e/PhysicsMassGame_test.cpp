// A game that hands the physics library masses, inertias and world scales it cannot take, each a
// finite number that overflows or vanishes as the library's float: the built-in refuses each with
// its line, the body and the world keep what they had, and the game runs on to calls the library
// can take.
#include <gtest/gtest.h>

#include "tests/e2e/DataGame.h"

namespace {

TEST(PhysicsMassGame, MassesAndInertiasPastTheLibrarysFloatsAreRefusedWithTheBuiltinsLine) {
    const e2e::RunResult run = e2e::PlayDataGame("physics-mass", "PhysicsMassGameTest", {"-headless"});
    // It ends by itself (never on the library's assertion), with the exit code of a game that
    // reported script errors.
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The creation event prints the body's mass and inertia after each call.
    const struct {
        const char* call;
        const char* refusal;
        const char* after;
    } calls[] = {
        {"(1e39, 0, 0, 1)", "the mass is out of range", "mass 1e39 mass=2 inertia=1.33\n"},
        {"(1e300, 0, 0, 1e300)", "the mass is out of range", "mass and inertia 1e300 mass=2 inertia=1.33\n"},
        {"(2, 0, 0, 1e39)", "the inertia is out of range", "inertia 1e39 mass=2 inertia=1.33\n"},
        {"(1e-40, 0, 0, 1)", "the mass is out of range", "mass 1e-40 mass=2 inertia=1.33\n"},
        {"(2, 0, 0, 1e-40)", "the inertia is out of range", "inertia 1e-40 mass=2 inertia=1.33\n"},
    };
    size_t at = run.output.find("start mass=2 inertia=1.33\n");
    ASSERT_NE(at, std::string::npos) << run.output;
    for (const auto& call : calls) {
        SCOPED_TRACE(call.call);
        const size_t refused = run.output.find(std::string("physics_mass_properties: ") + call.refusal, at);
        ASSERT_NE(refused, std::string::npos) << run.output;
        at = run.output.find(call.after, refused);
        ASSERT_NE(at, std::string::npos) << run.output;
    }
    at = run.output.find("mass 3, inertia 5 mass=3 inertia=5\n", at);
    ASSERT_NE(at, std::string::npos) << run.output;
    // A world scale of 1e39 (infinite as a float) or 0 would make NaN of every length after it.
    for (int i = 0; i < 2; ++i) {
        at = run.output.find("physics_world_create: the scale is out of range", at + 1);
        ASSERT_NE(at, std::string::npos) << i << "\n" << run.output;
    }
    // The scale stayed 0.1: a centre 10 pixels out is 1 metre, which leaves an inertia of 1 about
    // a mass of 4 nothing about the centre.
    EXPECT_NE(run.output.find("centre 10 pixels: mass=4 inertia=4\n", at), std::string::npos) << run.output;
}

}  // namespace
