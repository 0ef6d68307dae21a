/*
 * Checks the buffered file calls from open to close: what each tested mode loads and where it
 * stands, how line ends are widened, and how the scanning and end tests move one shared position.
 * The mode test uses real files in the sandbox folders; the other two work on memory handles and
 * touch no file.
 */
#include "Files/File/LoadSaveFOpen.h"

#include "Files/File/testing/SandboxFixture.h"

namespace {

// Reads the buffer directly, so the handle's position neither matters nor moves.
std::string Contents(LoadSave_BufferedFile* file) {
    return std::string(reinterpret_cast<char*>(file->buffer->m_pData), file->buffer->m_Size);
}

}  // namespace

TEST_F(SandboxTest, BufferedOpenModes) {
    WriteFile(game + "/bom.txt", "\xEF\xBB\xBFhi");
    LoadSave_BufferedFile* text = LoadSave_fopenBuffered((game + "/bom.txt").c_str(), "rt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(LoadSave_fgetcBuffered(text), 'h');
    LoadSave_fcloseBuffered(text);
    LoadSave_BufferedFile* binary = LoadSave_fopenBuffered((game + "/bom.txt").c_str(), "rb");
    EXPECT_EQ(LoadSave_fgetcBuffered(binary), 0xEF);
    LoadSave_fcloseBuffered(binary);

    EXPECT_EQ(LoadSave_fopenBuffered((game + "/missing.txt").c_str(), "r"), nullptr);
    EXPECT_EQ(LoadSave_fopenBuffered("", "w"), nullptr);

    WriteFile(SaveDir() + "log.txt", "abc");
    const std::string log = SaveDir() + "log.txt";
    LoadSave_BufferedFile* append = LoadSave_fopenBuffered(log.c_str(), "a+");
    EXPECT_EQ(LoadSave_ftellBuffered(append), 3);
    LoadSave_fputsBuffered(append, "d");
    EXPECT_TRUE(LoadSave_fcloseBuffered(append));
    EXPECT_EQ(ReadFile(log), "abcd");

    LoadSave_BufferedFile* update = LoadSave_fopenBuffered(log.c_str(), "rw");
    EXPECT_EQ(LoadSave_ftellBuffered(update), 0);
    EXPECT_EQ(Contents(update), "abcd");
    LoadSave_fcloseBuffered(update);

    // A file opened for writing reaches the disk only when it is closed.
    LoadSave_BufferedFile* truncate = LoadSave_fopenBuffered(log.c_str(), "w");
    EXPECT_EQ(Contents(truncate), "");
    LoadSave_fputsBuffered(truncate, "new");
    EXPECT_EQ(ReadFile(log), "abcd");
    // Only LoadSave_fcloseBuffered writes back, so deleting the handle discards "new".
    delete truncate;  // dropped without a close
    EXPECT_EQ(ReadFile(log), "abcd");
}

TEST(BufferedFile, LineEndsAreWidenedOnce) {
    LoadSave_BufferedFile* file = LoadSave_fopenFromMemory("", 0);
    // The first two LFs gain a CR and the third already follows one, so 7 bytes become 9.
    LoadSave_fputsBuffered(file, "\na\nb\r\nc");
    EXPECT_EQ(Contents(file), "\r\na\r\nb\r\nc");
    delete file;
}

TEST(BufferedFile, ReadingHelpers) {
    const char text[] = "  12.5e1x\r\n-3";
    // Leaves out the terminator, so the data is 13 bytes long.
    LoadSave_BufferedFile* file = LoadSave_fopenFromMemory(text, sizeof text - 1);
    double value = 0;
    // Two blanks and the six characters of "12.5e1"; the x stays unread.
    EXPECT_EQ(LoadSave_fscanRealBuffered(file, &value), 8);
    EXPECT_EQ(value, 125);
    EXPECT_EQ(LoadSave_fgetcBuffered(file), 'x');
    EXPECT_TRUE(LoadSave_feolnBuffered(file));  // CR
    LoadSave_fgetcBuffered(file);
    EXPECT_TRUE(LoadSave_feolnBuffered(file));               // LF
    EXPECT_EQ(LoadSave_fscanRealBuffered(file, &value), 3);  // skips the LF, stops at the end
    EXPECT_EQ(value, -3);
    EXPECT_TRUE(LoadSave_feofBuffered(file));
    EXPECT_TRUE(LoadSave_feolnBuffered(file));
    EXPECT_EQ(LoadSave_fgetcBuffered(file), -1);
    // The data ends at 13 and the failed read moved the position on to 14, which is sizeof text
    // with its terminator.
    EXPECT_EQ(LoadSave_ftellBuffered(file), static_cast<int>(sizeof text));  // one past the end
    EXPECT_EQ(LoadSave_fscanRealBuffered(file, &value), 0);
    EXPECT_EQ(value, 0);
    delete file;
}
