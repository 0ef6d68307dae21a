/*
 * Drives the binary file functions against a sandbox directory and checks returned values, saved
 * bytes and reported messages. The fixture resets the handle table before each test, because the
 * table is global and handles start at 1 only when it is empty. Saved bytes are compared after
 * closing, since that is when the buffer is written.
 */
#include "Files/File/BinaryFile.h"

#include "Files/File/testing/SandboxFixture.h"

class BinaryFileTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        File_InitBinaryTable();
    }
};

TEST_F(BinaryFileTest, WriteThenReadBack) {
    int file = BinaryFile_Open("data/bytes.bin", 1);
    ASSERT_GT(file, 0);
    // 0x1FF is cut to its low byte, so FF ends up in the file and 255 is read back.
    for (int byte : {1, 2, 0x1FF}) BinaryFile_WriteByte(file, byte);
    EXPECT_EQ(BinaryFile_Size(file), 3);
    EXPECT_EQ(BinaryFile_Position(file), 3);
    BinaryFile_Close(file);
    EXPECT_EQ(ReadFile(SaveDir() + "data/bytes.bin"), "\x01\x02\xFF");

    file = BinaryFile_Open("data/bytes.bin", 0);
    EXPECT_EQ(BinaryFile_ReadByte(file), 1);
    EXPECT_EQ(BinaryFile_ReadByte(file), 2);
    EXPECT_EQ(BinaryFile_ReadByte(file), 255);
    EXPECT_EQ(BinaryFile_ReadByte(file), 0);
    EXPECT_EQ(Count("Error reading byte."), 1u);
    BinaryFile_WriteByte(file, 9);  // ignored in read mode
    BinaryFile_Close(file);
    EXPECT_EQ(ReadFile(SaveDir() + "data/bytes.bin"), "\x01\x02\xFF");
}

TEST_F(BinaryFileTest, WritingPastTheEndPadsWithZeros) {
    WriteFile(SaveDir() + "pad.bin", "abc");
    int file = BinaryFile_Open("pad.bin", 2);
    BinaryFile_Seek(file, 10);
    BinaryFile_WriteByte(file, 'z');
    BinaryFile_Close(file);
    // 3 bytes, 7 zeros for positions 3 to 9 and the z at 10 make 11. The explicit length keeps the
    // string from ending at the first zero.
    EXPECT_EQ(ReadFile(SaveDir() + "pad.bin"), std::string("abc\0\0\0\0\0\0\0z", 11));

    file = BinaryFile_Open("created.bin", 2);
    ASSERT_GT(file, 0);
    EXPECT_FALSE(Exists(SaveDir() + "created.bin"));
    BinaryFile_Close(file);
    EXPECT_TRUE(Exists(SaveDir() + "created.bin"));
}

TEST_F(BinaryFileTest, RewriteEmptiesTheFile) {
    WriteFile(SaveDir() + "old.bin", "old");
    int file = BinaryFile_Open("old.bin", 0);
    // Opened for reading, yet writable after the rewrite.
    BinaryFile_Rewrite(file);
    EXPECT_EQ(BinaryFile_Size(file), 0);
    BinaryFile_WriteByte(file, 'n');
    BinaryFile_Close(file);
    EXPECT_EQ(ReadFile(SaveDir() + "old.bin"), "n");
}

TEST_F(BinaryFileTest, FailuresAreReported) {
    EXPECT_EQ(BinaryFile_Open("missing.bin", 0), -1);
    EXPECT_NE(console.text.find("Error opening binary file missing.bin\n"), std::string::npos);

    // The same name may be open many times; 31 openings use up handles 1 to 31.
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(BinaryFile_Open("many.bin", 2), i);
    EXPECT_EQ(BinaryFile_Open("many.bin", 2), -1);
    EXPECT_EQ(Count("Cannot open another file (maximum exceeded)."), 1u);
    File_CloseAllBinary();
    EXPECT_TRUE(Exists(SaveDir() + "many.bin"));

    // Handle 3 was closed with the rest, so the next three calls each report it in their own
    // words.
    BinaryFile_Close(3);
    EXPECT_EQ(Count("Trying to close unopened file."), 1u);
    BinaryFile_Rewrite(3);
    EXPECT_EQ(Count("Trying to rewrite unopened file."), 1u);
    EXPECT_EQ(BinaryFile_Size(3), std::nullopt);
    EXPECT_EQ(Count("File is not opened."), 1u);

    int odd = BinaryFile_Open("odd.bin", 7);  // opens like read-write, moves no bytes
    BinaryFile_WriteByte(odd, 1);
    EXPECT_EQ(BinaryFile_Size(odd), 0);
    EXPECT_EQ(BinaryFile_ReadByte(odd), 0);
    BinaryFile_Close(odd);
}
