/*
 * Checks the text file functions against real files in a sandbox: inputs are planted in the game
 * folder, and results are read back from the save area. Errors are checked by counting reports or
 * searching the captured console text.
 */
#include "Files/File/TextFile.h"

#include "Files/File/testing/SandboxFixture.h"

class TextFileTest : public SandboxTest {
protected:
    // The table is global and outlives a test, so it is emptied here; the tests that expect the
    // first handle to be 1 depend on it.
    void SetUp() override {
        SandboxTest::SetUp();
        File_InitTextTable();
    }
};

TEST_F(TextFileTest, ReadStringLeavesTheLineEndForReadLn) {
    WriteFile(game + "/lines.txt", "ab\r\nc");
    int file = TextFile_OpenRead("lines.txt");
    ASSERT_EQ(file, 1);
    EXPECT_EQ(TextFile_Eoln(file), false);
    EXPECT_EQ(TextFile_ReadString(file), "ab");
    // The position now rests on the CR, so the rest of the line is just "\r\n".
    EXPECT_EQ(TextFile_Eoln(file), true);
    EXPECT_EQ(TextFile_ReadLn(file), "\r\n");
    EXPECT_EQ(TextFile_ReadString(file), "c");
    EXPECT_EQ(TextFile_Eof(file), true);
    EXPECT_EQ(TextFile_ReadLn(file), "");
    TextFile_Close(file);

    WriteFile(game + "/last.txt", "x\ny");
    file = TextFile_OpenRead("last.txt");
    EXPECT_EQ(TextFile_ReadLn(file), "x\n");
    EXPECT_EQ(TextFile_ReadLn(file), "y");
    EXPECT_EQ(TextFile_ReadLn(file), "");
    TextFile_Close(file);
}

TEST_F(TextFileTest, ByteOrderMarkAndNumbers) {
    WriteFile(game + "/nums.txt",
              "\xEF\xBB\xBF"
              "1.5 -2e1\n");
    int file = TextFile_OpenRead("nums.txt");
    // The three mark bytes at the start of the file are passed over, "-2e1" reads as -20, and the
    // third read finds no number left and gives 0.
    EXPECT_EQ(TextFile_ReadReal(file), 1.5);
    EXPECT_EQ(TextFile_ReadReal(file), -20);
    EXPECT_EQ(TextFile_ReadReal(file), 0);
    TextFile_Close(file);

    file = TextFile_OpenFromString("\xEF\xBB\xBFz");
    EXPECT_EQ(TextFile_ReadString(file), "\xEF\xBB\xBFz");  // no skip for texts
    TextFile_Close(file);
    EXPECT_EQ(TextFile_OpenFromString(nullptr), -1);
    EXPECT_NE(console.text.find("ERROR!!! :: wrong type for filename\n"), std::string::npos);
}

TEST_F(TextFileTest, WritingEndsLinesWithCrLf) {
    int file = TextFile_OpenWrite("out/notes.txt");
    ASSERT_GT(file, 0);
    TextFile_WriteReal(file, 1.5);
    TextFile_WriteLn(file);
    TextFile_WriteString(file, "a\nb");
    EXPECT_FALSE(Exists(SaveDir() + "out/notes.txt"));
    TextFile_Close(file);
    // The CR LF from TextFile_WriteLn is not doubled, while the lone LF inside "a\nb" gains a CR.
    EXPECT_EQ(ReadFile(SaveDir() + "out/notes.txt"), "1.5 \r\na\r\nb");

    // A file that was opened but never written to is still created, empty, on close.
    file = TextFile_OpenWrite("empty.txt");
    TextFile_Close(file);
    EXPECT_TRUE(Exists(SaveDir() + "empty.txt"));
    EXPECT_EQ(ReadFile(SaveDir() + "empty.txt"), "");
}

TEST_F(TextFileTest, AppendingToABundleFileCopiesItFirst) {
    WriteFile(game + "/log.txt", "bundle\r\n");
    int file = TextFile_OpenAppend("log.txt");
    ASSERT_GT(file, 0);
    // The bundle's contents are already in the save area before anything is appended or closed.
    EXPECT_EQ(ReadFile(SaveDir() + "log.txt"), "bundle\r\n");
    TextFile_WriteString(file, "more");
    TextFile_Close(file);
    EXPECT_EQ(ReadFile(SaveDir() + "log.txt"), "bundle\r\nmore");
    EXPECT_EQ(ReadFile(game + "/log.txt"), "bundle\r\n");
}

TEST_F(TextFileTest, FailuresAreReported) {
    WriteFile(game + "/one.txt", "1");
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(TextFile_OpenRead("one.txt"), i);
    EXPECT_EQ(TextFile_OpenRead("one.txt"), -1);
    EXPECT_EQ(Count("Cannot open another file (maximum exceeded)."), 1u);
    for (int i = 1; i <= 31; ++i) TextFile_Close(i);

    // A failed open uses up no entry, so the next successful one can take handle 1.
    EXPECT_EQ(TextFile_OpenRead("missing.txt"), -1);
    EXPECT_NE(console.text.find("ERROR!!! :: Failed to open file: missing.txt\n"), std::string::npos);

    int reading = TextFile_OpenRead("one.txt");
    TextFile_WriteString(reading, "x");
    EXPECT_EQ(Count("File not opened for writing."), 1u);
    // Handle 5 was closed in the loop above, so this read gives nullopt, which differs from the
    // empty string at the end of a file.
    EXPECT_EQ(TextFile_ReadString(5), std::nullopt);
    EXPECT_EQ(Count("File is not opened for reading."), 1u);
    TextFile_Close(40);
    EXPECT_EQ(Count("Trying to close text file that has not been opened."), 1u);
}
