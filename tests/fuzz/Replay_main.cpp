// The plain program of a harness: `--seeds DIR` writes the harness's seed corpus into DIR; every
// other argument is a file or a folder whose files are fed to the harness one by one. A fault ends
// the program (the test fails); otherwise it prints how many inputs it replayed.
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/Fuzz.h"

namespace fs = std::filesystem;

namespace {

bool WriteSeeds(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    for (const FuzzSeed& seed : Fuzz_Seeds()) {
        std::ofstream out(folder / seed.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write seed %s\n", (folder / seed.name).c_str());
            return false;
        }
    }
    return true;
}

void Replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf(
            "usage: %s [--seeds DIR] [FILE|FOLDER...]\n  feeds every file given (and every file of each folder given) "
            "to the harness, and prints how many\n  it replayed; --seeds DIR writes the harness's seed corpus into "
            "DIR\n",
            argv[0]);
        return 0;
    }
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--seeds" && i + 1 < argc) {
            if (!WriteSeeds(argv[++i])) return 1;
            continue;
        }
        fs::path path = argument;
        if (fs::is_directory(path)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(path)) {
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                    files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) {
                Replay(file);
                ++replayed;
            }
        } else if (fs::is_regular_file(path)) {
            Replay(path);
            ++replayed;
        } else {
            std::fprintf(stderr, "no inputs at %s\n", path.c_str());  // a harness without regressions yet
        }
    }
    std::printf("%d inputs replayed without a fault\n", replayed);
    return 0;
}
