/*
 * Checks the file sandbox from name to disk: where names resolve, which ones are refused, what the
 * whitelist and the sandbox switch let through, and that a save is replaced as a whole. Most tests
 * run on the SandboxTest fixture, with a game folder and a save area under one root and the
 * console output captured in console.text. The last tests make writes fail, or kill the writing
 * process, and then look at what is left in the save area.
 */
#include "Files/File/LoadSave.h"

#include <thread>

#include "Files/File/FileWhitelist.h"
#include "Files/File/Ini.h"
#include "Files/File/IniFile.h"
#include "Files/File/TextFile.h"
#include "Files/File/testing/SandboxFixture.h"
#include "Platform/MemoryManager.h"
#include "host/process/HostProcess.h"
#include "host/testing/ProcessTesting.h"

TEST_F(SandboxTest, WritesLandInSaveAreaAndHideBundleFiles) {
    WriteFile(game + "/save0.ini", "from bundle");
    File_InitTextTable();

    int file = TextFile_OpenWrite("save0.ini");
    ASSERT_GT(file, 0);
    TextFile_WriteString(file, "from save");
    TextFile_Close(file);

    // The write went to the save area although the bundle holds the same name, and the bundle's
    // copy is unchanged. From here on the save copy hides it from readers.
    EXPECT_EQ(ReadFile(SaveDir() + "save0.ini"), "from save");
    EXPECT_EQ(ReadFile(game + "/save0.ini"), "from bundle");

    file = TextFile_OpenRead("save0.ini");
    ASSERT_GT(file, 0);
    EXPECT_EQ(TextFile_ReadString(file), "from save");
    TextFile_Close(file);

    int64_t size = 0;
    uint8_t* block = LoadSave_LoadFoundFile("save0.ini", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), static_cast<size_t>(size)), "from save");
    Mem_Free(block);
    EXPECT_EQ(LoadSave_LoadFoundFile("nowhere.ini", &size), nullptr);

    // The first count checks the printed folder, the second that no other such line appeared,
    // since the save area is computed once for all the calls above.
    EXPECT_EQ(Count("SavePrePend = " + SaveDir() + "\n"), 1u);
    EXPECT_EQ(Count("SavePrePend"), 1u);
}

TEST_F(SandboxTest, NamesThatClimbOutAreRefused) {
    const std::string elsewhere = root + "/elsewhere/x";
    // The names climb out directly, after collapsing ("a/../../x" becomes "../x"), through
    // backslashes that turn into slashes, and as an absolute path outside both places.
    for (const char* name : {"../x", "a/../../x", "..\\x", "..\\..\\x", elsewhere.c_str()}) {
        // Cleared for each name, so that every one has to print its own refusal.
        console.text.clear();
        std::string savePath, bundlePath;
        // A refusal still returns 0 and shows only in the empty path; -1 is kept for a null name.
        EXPECT_EQ(LoadSave_ResolveSavePath(savePath, name), 0);
        LoadSave_ResolveBundlePath(bundlePath, name);
        EXPECT_EQ(savePath, "") << name;
        EXPECT_EQ(bundlePath, "") << name;
        EXPECT_NE(console.text.find("Error! not allowing file operation with filename '"), std::string::npos) << name;
        EXPECT_FALSE(LoadSave_WriteSaveFile(name, "x", 1)) << name;
    }
    EXPECT_FALSE(Exists(root + "/x"));
    EXPECT_FALSE(Exists(elsewhere));
    // The last pass was for the absolute name, so the console still holds its message with the
    // full path.
    EXPECT_NE(console.text.find("Error! not allowing file operation with filename '" + elsewhere + "'.\n"),
              std::string::npos);
}

TEST_F(SandboxTest, ResolutionsMapNamesIntoTheirPlaces) {
    std::string path;
    LoadSave_ResolveSavePath(path, "saves\\slot.ini");
    EXPECT_EQ(path, SaveDir() + "saves/slot.ini");
    // A path already inside the save area is kept as it is, not put below the save area a second
    // time.
    LoadSave_ResolveSavePath(path, (SaveDir() + "slot.ini").c_str());
    EXPECT_EQ(path, SaveDir() + "slot.ini");
    LoadSave_ResolveBundlePath(path, "data/level.txt");
    EXPECT_EQ(path, game + "/data/level.txt");
    EXPECT_EQ(console.text.find("Warning"), std::string::npos);

    // The name alone would fit in 16 bytes; it is the resolved path, with the save area in front,
    // that does not.
    char small[16];
    EXPECT_EQ(LoadSave_ResolveSavePath(small, sizeof small, "save0.ini"), 0);
    EXPECT_STREQ(small, "");  // does not fit the caller's buffer
    EXPECT_EQ(LoadSave_ResolveSavePath(path, nullptr), -1);
}

TEST_F(SandboxTest, SaveAreaBelowCurrentFolderIsNotNestedAgain) {
    // A game started from the folder that holds its save area (the home folder, typically).
    std::filesystem::current_path(dataHome);
    std::string path;
    LoadSave_ResolveSavePath(path, (SaveDir() + "slot.ini").c_str());
    EXPECT_EQ(path, SaveDir() + "slot.ini");
    ASSERT_TRUE(LoadSave_WriteSaveFile("slot.ini", "v", 1));
    std::string bytes;
    // Written by its bare name and read by its full path, so both have to resolve to the same
    // file.
    ASSERT_TRUE(LoadSave_LoadSaveFile((SaveDir() + "slot.ini").c_str(), bytes));
    EXPECT_EQ(bytes, "v");
}

TEST(FileWhitelist, EntriesMatchWholeComponentsAndCase) {
    FileWhitelist list;
    // The last argument marks a folder entry, which covers everything below it; false makes an
    // entry for that one file.
    FileWhitelist_Add(list, "/data/item1", true);
    FileWhitelist_Add(list, "/home/u/Save.txt", false);
    EXPECT_TRUE(FileWhitelist_Allows(list, "/data/item1/a/b"));
    // "/data/item1" is a plain text prefix of this path, but the component is "item10", so it must
    // not match.
    EXPECT_FALSE(FileWhitelist_Allows(list, "/data/item10/a"));
    EXPECT_TRUE(FileWhitelist_Allows(list, "/home/u/Save.txt"));
    EXPECT_FALSE(FileWhitelist_Allows(list, "/home/u/save.txt"));
    // Contains looks at folder entries only.
    EXPECT_TRUE(FileWhitelist_Contains(list, "/data/item1/a"));
    EXPECT_TRUE(FileWhitelist_Contains(list, "/data/item1"));
    EXPECT_FALSE(FileWhitelist_Contains(list, "/data/item10"));
    EXPECT_FALSE(FileWhitelist_Contains(list, "/home/u/Save.txt"));
}

TEST_F(SandboxTest, WhitelistAndSandboxSwitchAllowPathsOutside) {
    const std::string chosen = root + "/chosen/out.txt";
    FileWhitelist_Add(g_FileWriteWhitelist, chosen.c_str(), false);
    std::string path;
    LoadSave_ResolveSavePath(path, chosen.c_str());
    EXPECT_EQ(path, chosen);
    LoadSave_ResolveSavePath(path, (root + "/chosen/other.txt").c_str());
    // The entry names one file, so its neighbour in the same folder stays refused.
    EXPECT_EQ(path, "");

    // Cleared so that the last check covers only the two resolutions made with the sandbox off.
    console.text.clear();
    LoadSave_SetSandboxDisabled(true);
    const std::string free = root + "/free/x";
    LoadSave_ResolveSavePath(path, free.c_str());
    EXPECT_EQ(path, free);
    LoadSave_ResolveBundlePath(path, free.c_str());
    EXPECT_EQ(path, free);
    EXPECT_EQ(console.text, "");
}

TEST_F(SandboxTest, FailedWriteKeepsTheOldFile) {
    ASSERT_TRUE(LoadSave_WriteSaveFile("slot.ini", "old", 3));
    Ini_OpenFile("slot.ini");
    // Kept in memory for now: 8192 bytes are more than the limit set below, so the write at
    // Ini_Close has to fail as well.
    Ini_WriteString("s", "k", std::string(8192, 'v').c_str());

    const std::string big(4096, 'n');
    bool written = true;
    {
        const HostTestFileSizeLimit limit(1024);  // makes the write fail even for root
        written = LoadSave_WriteSaveFile("slot.ini", big.data(), big.size());
        Ini_Close();
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(SaveDir() + "slot.ini"), "old");
    EXPECT_NE(console.text.find("Error! failed to write file '" + SaveDir() + "slot.ini'"), std::string::npos);
    // Any other name in the folder fails the test, so both failed writes must have removed what
    // they began.
    for (const auto& entry : std::filesystem::directory_iterator(SaveDir()))
        EXPECT_EQ(entry.path().filename(), "slot.ini");  // no temporary file left behind
}

TEST_F(SandboxTest, FailedIniFlushStaysChangedAndRetries) {
    const std::string value(4096, 'v');
    IniFile ini("retry.ini");
    ini.WriteString("s", "k", value.c_str());
    {
        const HostTestFileSizeLimit limit(100);
        ini.Flush();
    }
    // The failed flush must leave the change pending; otherwise the second flush, made once the
    // limit is gone, would have nothing to write.
    EXPECT_TRUE(ini.Changed());
    EXPECT_FALSE(Exists(SaveDir() + "retry.ini"));
    ini.Flush();
    EXPECT_FALSE(ini.Changed());
    EXPECT_EQ(ReadFile(SaveDir() + "retry.ini"), "[s]\r\nk=\"" + value + "\"\r\n");
}

// A process killed in the middle of a large save leaves the old file or the new one, never a
// mixture: the new contents go to a temporary file beside the old one and are renamed over it.
TEST_F(SandboxTest, KilledWriterLeavesOldOrNewFile) {
    // 64 MiB, large enough that the temporary file exists for a while before the rename.
    const std::string bigValue(64 << 20, 'n');
    // One way of saving: the file name, the call that writes it and the exact bytes expected. The
    // lambdas capture nothing, as a plain function pointer requires, so the value is passed in.
    struct Writer {
        const char* name;
        void (*write)(const std::string& value);
        std::string expectedNew;
    };
    const Writer writers[] = {
        {"big.txt",
         [](const std::string& value) {
             int file = TextFile_OpenWrite("big.txt");
             TextFile_WriteString(file, value.c_str());
             TextFile_Close(file);
         },
         bigValue},
        {"big.ini",
         [](const std::string& value) {
             Ini_OpenFile("big.ini");
             Ini_WriteString("s", "k", value.c_str());
             Ini_Close();
         },
         "[s]\r\nk=\"" + bigValue + "\"\r\n"},
    };
    for (const Writer& writer : writers) {
        const std::string target = SaveDir() + writer.name;
        const std::string old = "old contents";
        // Kill the writer as soon as its temporary file appears. Every wait follows the writer's
        // own progress (its temporary file, its end), never the clock; a writer that finished
        // before its temporary file was seen is tried again.
        bool sawTemporary = false;
        for (int attempt = 0; attempt < 20 && !sawTemporary; ++attempt) {
            // Puts the old contents back on each try, because a writer that finished has already
            // replaced them.
            WriteFile(target, old);
            File_InitTextTable();
            int64_t child = HostTest_StartChild([&] { writer.write(bigValue); });
            ASSERT_GE(child, 0);
            while (!sawTemporary) {
                for (const auto& entry : std::filesystem::directory_iterator(SaveDir()))
                    if (HostFs_IsTemporaryName(entry.path().filename().string())) sawTemporary = true;
                if (sawTemporary) break;
                if (HostProcess_HasEnded(child)) {
                    // Marks the child as ended, so that the kill below is skipped.
                    child = -1;
                    break;
                }
                std::this_thread::yield();
            }
            if (child > 0) HostTest_KillChild(child);
            const std::string after = ReadFile(target);
            // Both results are right, since the kill can land before or after the rename; a
            // partial file matches neither.
            EXPECT_TRUE(after == old || after == writer.expectedNew) << writer.name << ": " << after.size() << " bytes";
        }
        // Fails when none of the 20 tries caught a temporary file, as the kill would then have
        // gone untested.
        EXPECT_TRUE(sawTemporary) << writer.name;
    }
}
