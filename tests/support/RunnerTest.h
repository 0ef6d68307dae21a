#pragma once
// The base of test fixtures: every area's module state back at its start-up value before the case
// (the test programs also do this before every case, fixture or not). A fixture that needs the
// reset again later in its own set-up calls RunnerTest::SetUp() first.

#include <gtest/gtest.h>

#include "Files/Runner/ModuleReset.h"

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override { Runner_ResetAll(); }
};
