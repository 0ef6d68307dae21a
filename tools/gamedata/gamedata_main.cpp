// gamedata: writes game data files from JSON descriptions and prints their contents.
//
//   gamedata build DESCRIPTION.json -o FILE.win
//   gamedata dump FILE.win
//   gamedata --help
//   gamedata --version

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/RunnerVersion.h"
#include "tools/gamedata/GameData.h"

namespace {

constexpr const char* kUsage =
    "usage: gamedata build DESCRIPTION.json -o FILE.win   writes the data file of a description\n"
    "       gamedata dump FILE.win                        prints a data file's chunks and entries\n"
    "       gamedata --help                               prints this\n"
    "       gamedata --version                            prints the version of the runner it writes for\n";

// Asked for, the usage is the answer; after a command line it cannot run, it is the error.
int Usage(bool asked) {
    std::fputs(kUsage, asked ? stdout : stderr);
    return asked ? 0 : 2;
}

bool ReadText(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

// Writes beside the target and renames it into place, so a failed write leaves the old file whole.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = (std::fclose(file) == 0) && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

int Build(const char* descriptionPath, const char* outputPath) {
    std::string description;
    if (!ReadText(descriptionPath, description)) {
        std::fprintf(stderr, "gamedata: cannot read %s\n", descriptionPath);
        return 1;
    }
    std::vector<uint8_t> file;
    std::vector<GameDataSideFile> sideFiles;
    std::string error;
    if (!GameData_Build(description, file, sideFiles, error)) {
        std::fprintf(stderr, "gamedata: %s: %s\n", descriptionPath, error.c_str());
        return 1;
    }
    if (!WriteFile(outputPath, file)) {
        std::fprintf(stderr, "gamedata: cannot write %s\n", outputPath);
        return 1;
    }
    // The audio groups' files and the debug data go beside the data file.
    const std::string output = outputPath;
    const size_t slash = output.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : output.substr(0, slash + 1);
    const size_t dot = output.find_last_of('.');
    const std::string stem =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? output : output.substr(0, dot);
    for (const GameDataSideFile& side : sideFiles) {
        const std::string path = side.name[0] == '.' ? stem + side.name : folder + side.name;
        if (!WriteFile(path, side.bytes)) {
            std::fprintf(stderr, "gamedata: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

int Dump(const char* path) {
    // The runner's reader prints its own load lines; the dump speaks for itself.
    DummyConsole quiet;
    tagIConsole* release = ReleaseConsole;
    ReleaseConsole = &quiet;
    GameFileBlock block;
    bool read = GameFile_Read(path, block);
    ReleaseConsole = release;
    if (!read) {
        std::fprintf(stderr, "gamedata: cannot read %s\n", path);
        return 1;
    }
    std::string text;
    bool sound = GameData_Dump(block, text);
    std::fputs(text.c_str(), stdout);
    return sound ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "build") == 0 && std::strcmp(argv[3], "-o") == 0)
        return Build(argv[2], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("gamedata, writing data files for Velunor Runner v%d.%d(%d)[r%d]\n", kRunnerVersionMajor,
                    kRunnerVersionMinor, kRunnerVersionBuild, kRunnerRevision);
        return 0;
    }
    const bool asked = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-help") == 0 ||
                                     std::strcmp(argv[1], "-h") == 0);
    return Usage(asked);
}
