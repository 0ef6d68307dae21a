/*
 * Copies the library that the RUNNER_TEST_EXTENSION environment variable points to into a folder,
 * creating the folder and replacing a file of the same name.
 */
#include "tests/support/TestExtension.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

void TestExtension_Install(const fs::path& folder, const char* fileName) {
    const char* built = std::getenv("RUNNER_TEST_EXTENSION");
    ASSERT_NE(built, nullptr);
    ASSERT_TRUE(fs::exists(built)) << built << " is built with the project";
    fs::create_directories(folder);
    fs::copy_file(built, folder / fileName, fs::copy_options::overwrite_existing);
}
