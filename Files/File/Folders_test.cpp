/*
 * Runs the '@' relocation on real files in a temporary folder and checks both what moves and what
 * must stay. Each test starts with an empty folder that the fixture removes again.
 */
#include "Files/File/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/os/Os.h"

namespace {

namespace fs = std::filesystem;

class MarkedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs at the same time apart, and the removal clears what an earlier
        // run with that id left.
        m_dir = fs::temp_directory_path() / ("marked_files_" + std::to_string(HostOs_ProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void Make(const std::string& name, const char* text = "x") { std::ofstream(m_dir / name) << text; }
    std::string Text(const fs::path& path) {
        std::ifstream in(path);
        std::string text;
        std::getline(in, text);
        return text;
    }

    fs::path m_dir;
};

TEST_F(MarkedFiles, MarkersBecomeFoldersInsideTheGivenFolderOnly) {
    Make("levels@one@map.dat", "map");
    Make("a@b@c.txt");
    Make(".hidden@x.txt");
    Make("..@escape.txt");
    Make("a@@b.txt");
    Make("locked@x.txt");
    // Read-only for its owner, so it fails the demand for a writable plain file.
    fs::permissions(m_dir / "locked@x.txt", fs::perms::owner_read, fs::perm_options::replace);
    Make("plain.txt");

    EXPECT_EQ(Platform_MoveAtFiles(m_dir.string()), 2);
    EXPECT_EQ(Text(m_dir / "levels/one/map.dat"), "map");
    EXPECT_TRUE(fs::exists(m_dir / "a/b/c.txt"));
    EXPECT_FALSE(fs::exists(m_dir / "levels@one@map.dat"));
    for (const char* stays : {".hidden@x.txt", "..@escape.txt", "a@@b.txt", "locked@x.txt", "plain.txt"}) {
        EXPECT_TRUE(fs::exists(m_dir / stays)) << stays;
    }
    EXPECT_FALSE(fs::exists(m_dir.parent_path() / "escape.txt"));
}

TEST_F(MarkedFiles, AnExistingFileIsNeverReplaced) {
    fs::create_directories(m_dir / "save");
    Make("save/slot.ini", "kept");
    Make("save@slot.ini", "new");
    // The target exists, so the link fails, nothing is counted and the marked file keeps its name.
    EXPECT_EQ(Platform_MoveAtFiles(m_dir.string()), 0);
    EXPECT_EQ(Text(m_dir / "save/slot.ini"), "kept");
    EXPECT_TRUE(fs::exists(m_dir / "save@slot.ini"));
}

}  // namespace
