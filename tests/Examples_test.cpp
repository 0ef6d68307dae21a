// test-label: tools
// The examples a newcomer starts with: every description in examples/ is accepted by the data-file
// tool as it stands, and the runner alone plays it for a while without an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/Harness.h"
#include "host/fs/HostFiles.h"
#include "tools/gamedata/GameData.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> ExampleDescriptions() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(fs::path(RUNNER_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() == ".json") found.push_back(entry.path());
    }
    return found;
}

TEST(Examples, BuildAndPlayWithoutCompiledCode) {
    const std::vector<fs::path> descriptions = ExampleDescriptions();
    ASSERT_FALSE(descriptions.empty()) << "no example in examples/";
    // A folder of this run's own: the case and the whole program's run of it may overlap.
    const fs::path work = HostFs_MakeUniqueFolder((fs::path(RUNNER_BUILD_DIR) / "examples-test-").string());
    ASSERT_FALSE(work.empty());
    for (const fs::path& description : descriptions) {
        SCOPED_TRACE(description.filename().string());
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(GameData_Build(e2e::ReadFile(description), file, error)) << error;

        const fs::path runDir = work / description.stem();
        e2e::RunOptions options;
        options.dataFile = work / (description.stem().string() + ".win");
        options.frameLimit = 30;
        fs::create_directories(work);
        std::ofstream(options.dataFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

        const e2e::RunResult run =
            e2e::RunGame(fs::path(RUNNER_BUILD_DIR) / "bin" / "runner", options, runDir, description.stem().string());
        for (const std::string& failure : e2e::CheckRun(run, e2e::Expectations{})) ADD_FAILURE() << failure;
        EXPECT_NE(run.output.find("Entering main loop."), std::string::npos) << run.output;
    }
    if (!HasFailure()) {
        std::error_code ignored;
        fs::remove_all(work, ignored);
    }
}

}  // namespace
