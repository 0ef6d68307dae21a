#pragma once
// Where the tests' data files are: RUNNER_TEST_DATA when set (every test program sets it at start),
// else the fixtures folder of the source tree.

#include <string>

// The path of a file or folder under the fixtures folder ("rooms/small_room.png").
std::string Fixture_Path(const std::string& relative);
