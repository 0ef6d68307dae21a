/*
 * Checks the high-score table through its public functions: ranking, the exact byte layout, the
 * round trip through a file, and how damaged files are treated. Each test starts from a reset
 * table and an emptied temporary directory, and compares whole tables as "name score" strings.
 * Damaged files are made by patching the bytes of a properly written one, so each case departs
 * from a valid file in a known way.
 */
#include "Files/Run/HighScore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/File/LoadSave.h"
#include "Files/Runner/ModuleReset.h"
#include "host/os/Os.h"

namespace {

namespace fs = std::filesystem;

class HighScores : public ::testing::Test {
protected:
    void SetUp() override {
        Runner_ResetAll();
        HighScore_Reset();
        // The process id in the name keeps test processes running at the same time out of each
        // other's directory.
        m_dir = fs::temp_directory_path() / ("highscore_test_" + std::to_string(HostOs_ProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = (m_dir / "hiscore.dat").string();
    }
    void TearDown() override {
        fs::remove_all(m_dir);
        // The table and settings are globals, so they are put back for whichever test comes next
        // in this process.
        HighScore_Reset();
    }
    static std::vector<std::string> Table() {
        std::vector<std::string> rows;
        for (int p = 1; p <= kHighScoreEntries; ++p) {
            const char* name = HighScore_GetName(p);
            // A null name must be replaced before building the string, since std::string cannot be
            // made from a null pointer.
            rows.push_back(std::string(name ? name : "(none)") + " " + std::to_string(HighScore_GetValue(p)));
        }
        return rows;
    }
    void WriteBytes(const std::vector<uint8_t>& bytes) {
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> ReadBytes() {
        std::ifstream file(m_path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(HighScores, HigherScoresGoAboveAndEqualOnesBelow) {
    HighScore_Add("fifty", 50);
    HighScore_Add("seventy", 70);
    HighScore_Add("sixty", 60);
    std::vector<std::string> expected = {"seventy 70", "sixty 60", "fifty 50"};
    expected.resize(10, "<nobody> 0");
    EXPECT_EQ(Table(), expected);
    EXPECT_TRUE(HighScore_Changed());

    HighScore_Add("also fifty", 50);
    EXPECT_EQ(Table()[3], "also fifty 50");
    EXPECT_EQ(Table()[2], "fifty 50");
    EXPECT_EQ(HighScore_GetName(0), nullptr);
    EXPECT_EQ(HighScore_GetValue(11), 0);
}

TEST_F(HighScores, AScoreNoEntryIsBelowChangesNothing) {
    // The reset table is full of zeros, so a score of 0 ties with all ten entries and finds no
    // place, just as -5 does.
    HighScore_Add("zero", 0);
    HighScore_Add("less", -5);
    EXPECT_FALSE(HighScore_Changed());
    EXPECT_EQ(Table()[0], "<nobody> 0");
}

TEST_F(HighScores, NamesArePaddedToWholeWords) {
    HighScore_Add("abcde", 9);
    HighScore_Add("abcd", 8);
    g_HighScoreSettings.defaultName = "";
    // Eight scores of 1 outrank the eight remaining zero entries, so every slot now holds a known
    // value. A null name encodes as a bare length of 0.
    for (int i = 0; i < 8; ++i) HighScore_Add(nullptr, 1);
    const std::vector<uint8_t> bytes = HighScore_Encode();
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "HISC");
    EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24, int(bytes.size()));
    // "abcde" takes 5 name bytes and 3 of padding before its score of 9, "abcd" needs no padding
    // before its 8, and then the first nameless entry follows with length 0 and score 1.
    const std::vector<uint8_t> first = {5, 0, 0,   0,   'a', 'b', 'c', 'd', 'e', 0xF0, 0xF0, 0xF0, 9, 0, 0, 0, 4, 0,
                                        0, 0, 'a', 'b', 'c', 'd', 8,   0,   0,   0,    0,    0,    0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 8 + long(first.size())), first);
    // Header 8, then 4 + 8 + 4 for "abcde", 4 + 4 + 4 for "abcd" and 4 + 4 for each of the eight
    // nameless entries: 100 bytes.
    EXPECT_EQ(bytes.size(), 8u + 16 + 12 + 8 * 8);
}

TEST_F(HighScores, AWrittenTableReadsBack) {
    HighScore_Add("ünïcödé", 300);
    HighScore_Add("b", 200);
    HighScore_WriteFile(m_path);
    EXPECT_FALSE(HighScore_Changed());
    const std::vector<std::string> written = Table();
    HighScore_Reset();
    HighScore_LoadFile(m_path);
    EXPECT_EQ(Table(), written);
}

// Foreign, truncated or lying files leave the table as it was.
TEST_F(HighScores, AFileThatDoesNotHoldTogetherIsIgnored) {
    HighScore_Add("kept", 7);
    HighScore_WriteFile(m_path);
    const std::vector<uint8_t> good = ReadBytes();
    HighScore_Reset();
    // This also raises the changed flag, so the first case below shows that even a rejected file
    // lowers it.
    HighScore_Add("before", 99);
    const std::vector<std::string> before = Table();

    auto withInt = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The last entry is "<nobody>" with 0. Losing 6 bytes removes its score and the last two bytes
    // of its name, so 6 bytes remain where 8 are needed.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 6);
    // The name case sets a length of 250, within the limit of 256, so that the file's end has to
    // reject it: the file has 164 bytes, and after the first length 152 remain where 252 are
    // needed. Its total of 20 passes, being smaller than the file.
    const Case cases[] = {
        {"foreign magic", withInt(good, 0, 0x43534948u + 1)},
        {"total beyond the file", withInt(good, 4, uint32_t(good.size() + 1))},
        {"truncated with a total that fits", withInt(truncated, 4, uint32_t(truncated.size()))},
        {"a name running past the end", withInt(withInt(good, 8, 250), 4, 20)},
        {"a negative total", withInt(good, 4, 0xFFFFFFF0u)},
        {"too short", {'H', 'I', 'S'}},
    };
    for (const Case& c : cases) {
        WriteBytes(c.bytes);
        HighScore_LoadFile(m_path);
        EXPECT_EQ(Table(), before) << c.what;
        EXPECT_FALSE(HighScore_Changed()) << c.what;
    }
    fs::remove(m_path);
    HighScore_LoadFile(m_path);
    EXPECT_EQ(Table(), before) << "missing file";
}

// A length beyond the limit stops the reading: the entries before it are taken, the rest stay.
TEST_F(HighScores, AnOverlongNameStopsTheReading) {
    HighScore_Add("one", 3);
    HighScore_Add("two", 2);
    HighScore_WriteFile(m_path);
    std::vector<uint8_t> bytes = ReadBytes();
    // 8 bytes of header, then the first entry: 4 for its length, 4 for "one" with its padding and
    // 4 for its score, which gives offset 20.
    const size_t second = 8 + 4 + 4 + 4;             // after "two"'s entry: the second entry's length
    // Two low bytes of 0x01 make 0x0101, one past the limit of 256.
    bytes[second] = 0x01, bytes[second + 1] = 0x01;  // 257
    WriteBytes(bytes);
    HighScore_Reset();
    HighScore_Add("x", 1);
    // The tie puts "y" below "x", so "y" sits in the second slot, which the load must leave alone.
    HighScore_Add("y", 1);
    HighScore_LoadFile(m_path);
    EXPECT_EQ(Table()[0], "one 3");
    EXPECT_EQ(Table()[1], "y 1");
}

// Only an insertion makes shutdown write: a table that was only cleared leaves the old scores.
TEST_F(HighScores, ClearingAndQuittingKeepsTheOldFile) {
    // The user data directory is pointed at the test's own directory, so that a save path derived
    // from it stays clear of real data.
    setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
    LoadSave_SetProjectName("HighScoreTest");
    HighScore_Add("old", 5);
    HighScore_Save();
    std::string path;
    ASSERT_EQ(LoadSave_ResolveSavePath(path, "hiscore.dat"), 0);
    // ReadBytes reads m_path, so it has to follow the path that the save resolved.
    m_path = path;
    const std::vector<uint8_t> saved = ReadBytes();
    ASSERT_FALSE(saved.empty());

    HighScore_Reset();
    HighScore_Load();
    EXPECT_EQ(Table()[0], "old 5");
    HighScore_Clear();
    // The load lowered the flag and clearing did not raise it, so this save returns before
    // touching the file.
    HighScore_Save();
    EXPECT_EQ(ReadBytes(), saved);
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
