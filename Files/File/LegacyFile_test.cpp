/*
 * Takes one file through writing, closing and reading back, then tries a path outside the allowed
 * folders, checking results, disk and console messages.
 */
#include "Files/File/LegacyFile.h"

#include "Files/File/TextFile.h"
#include "Files/File/testing/SandboxFixture.h"

TEST_F(SandboxTest, LegacyFilesGoThroughTheSandbox) {
    // Sets up the text table, whose entry 0 the calls below use.
    File_InitTextTable();
    LegacyFile_OpenWrite("legacy.txt");
    LegacyFile_WriteReal(2.5);
    LegacyFile_WriteLn();
    LegacyFile_WriteString("line");
    LegacyFile_Close();
    EXPECT_EQ(ReadFile(SaveDir() + "legacy.txt"), "    2.5000\r\nline");

    LegacyFile_OpenRead("legacy.txt");
    EXPECT_EQ(LegacyFile_ReadReal(), 2.5);
    // Reading the number stops before the line end, so this read finds only CR LF.
    EXPECT_EQ(LegacyFile_ReadString(), "");  // the rest of the first line, its end consumed
    EXPECT_EQ(LegacyFile_ReadLn(), "line");
    EXPECT_EQ(LegacyFile_Eof(), true);
    LegacyFile_WriteString("x");
    EXPECT_EQ(Count("File not opened for writing."), 1u);
    LegacyFile_Close();

    const std::string elsewhere = root + "/elsewhere.txt";
    LegacyFile_OpenWrite(elsewhere.c_str());
    // The refused open left nothing open, so this text goes nowhere.
    LegacyFile_WriteString("x");
    LegacyFile_Close();
    EXPECT_FALSE(Exists(elsewhere));
    EXPECT_NE(console.text.find("Error! not allowing file operation with filename '" + elsewhere + "'."),
              std::string::npos);
    EXPECT_EQ(LegacyFile_Eof(), std::nullopt);
    EXPECT_EQ(Count("File is not opened for reading."), 1u);
}
