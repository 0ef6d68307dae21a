/*
 * Without the variable, the path climbs from this source file's folder to tests, then enters
 * fixtures.
 */
#include "tests/support/Fixtures.h"

#include <cstdlib>
#include <filesystem>

std::string Fixture_Path(const std::string& relative) {
    const char* root = std::getenv("RUNNER_TEST_DATA");
    const std::filesystem::path base =
        root ? std::filesystem::path(root) : std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures";
    return (base / relative).string();
}
