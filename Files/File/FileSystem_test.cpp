/*
 * Runs the file operations, name helpers, unzipping and program starts against real folders. The
 * SandboxTest cases put files in the game folder and in the save area, call an operation by its
 * script name, then look at the disk and at the console text. Many cases build on their own
 * earlier steps, such as a copy that is then renamed and deleted, so the order of lines within a
 * test matters.
 */
#include "Files/File/FileSystem.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Files/File/FileName.h"
#include "Files/File/Process.h"
#include "Files/File/Zip.h"
#include "Files/File/testing/SandboxFixture.h"
#include "host/testing/TestProcess.h"

TEST(FileName, ChangeExtAndParts) {
    struct Case {
        const char* path;
        const char* ext;
        const char* expected;
    };
    // The last row shows that an extension goes in as given after a cut: "a.txt" with "ini"
    // becomes "aini". Only a name without a full stop gets one added.
    const Case cases[] = {
        {"a.txt", ".ini", "a.ini"},       {"a", "ini", "a.ini"},    {"a", ".ini", "a.ini"}, {"a", "", "a"},
        {"dir.v2\\a", ".ini", "dir.ini"}, {"a.txt", "ini", "aini"},
    };
    for (const Case& c : cases) EXPECT_EQ(Filename_ChangeExt(c.path, c.ext), c.expected) << c.path << " " << c.ext;
    EXPECT_EQ(Filename_ChangeExt(nullptr, ".x"), "");
    EXPECT_EQ(Filename_Name("saves\\slot.ini"), "slot.ini");
    EXPECT_EQ(Filename_Name("slot.ini"), "slot.ini");
    // The last full stop is in the folder name, so the extension runs on through the separator.
    EXPECT_EQ(Filename_Ext("dir.v2/a"), ".v2/a");
    EXPECT_EQ(Filename_Ext("noext"), "");
    EXPECT_EQ(Filename_Path("saves\\slot.ini"), "saves/");
    EXPECT_EQ(Filename_Dir("saves/deep/slot.ini"), "saves/deep");
    EXPECT_EQ(Filename_Dir("saves/deep/"), "saves");
    EXPECT_EQ(Filename_Drive("C:\\x"), "");
}

TEST_F(SandboxTest, BareNamesTakeTheFolderOfTheFoundFile) {
    WriteFile(game + "/slot.ini", "b");
    EXPECT_EQ(Filename_Path("slot.ini"), game + "/");
    EXPECT_EQ(Filename_Dir("slot.ini"), game);
    // The same name now exists in both places, and the save area's copy decides the folder.
    WriteFile(SaveDir() + "slot.ini", "s");
    EXPECT_EQ(Filename_Path("slot.ini"), SaveDir());
    EXPECT_EQ(Filename_Path("nowhere.ini"), "");
}

TEST_F(SandboxTest, FileOperationsStayInTheSaveArea) {
    WriteFile(game + "/bundle.txt", "bundle");
    EXPECT_TRUE(FileSystem_Exists("bundle.txt"));
    EXPECT_FALSE(FileSystem_Delete("bundle.txt"));
    EXPECT_TRUE(Exists(game + "/bundle.txt"));

    // The folder "copies" does not exist yet; the copy has to create it.
    EXPECT_EQ(FileSystem_Copy("bundle.txt", "copies/b.txt"), 0);
    EXPECT_EQ(ReadFile(SaveDir() + "copies/b.txt"), "bundle");
    EXPECT_EQ(FileSystem_Copy("missing.txt", "x.txt"), -1);
    EXPECT_NE(console.text.find("Unable to open source file missing.txt\n"), std::string::npos);

    EXPECT_EQ(FileSystem_Rename("copies/b.txt", "c.txt"), true);
    EXPECT_EQ(ReadFile(SaveDir() + "c.txt"), "bundle");
    EXPECT_EQ(FileSystem_Rename("bundle.txt", "d.txt"), std::nullopt);  // not in the save area
    EXPECT_TRUE(FileSystem_Delete("c.txt"));
    EXPECT_FALSE(FileSystem_Exists("c.txt"));

    EXPECT_EQ(FileSystem_Attributes("bundle.txt"), eFileAttr_Archive);
    WriteFile(SaveDir() + ".hidden", "");
    EXPECT_EQ(FileSystem_Attributes(".hidden"), eFileAttr_Archive | eFileAttr_Hidden);
    EXPECT_EQ(FileSystem_Attributes("missing.txt"), 0);
}

TEST_F(SandboxTest, DirectoryDestroyNeverFollowsLinksOut) {
    const std::string outside = root + "/outside";
    WriteFile(outside + "/keep.txt", "keep");

    ASSERT_TRUE(Directory_Create("world/a/b"));
    EXPECT_TRUE(Directory_Exists("world/a"));
    WriteFile(SaveDir() + "world/a/b/file.txt", "x");
    // One link to a folder and one to a file, since removal must unlink both kinds and leave their
    // targets alone.
    std::filesystem::create_directory_symlink(outside, SaveDir() + "world/a/link");
    std::filesystem::create_symlink(outside + "/keep.txt", SaveDir() + "world/filelink");
    Directory_Destroy("world");
    EXPECT_FALSE(Exists(SaveDir() + "world"));
    EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep");

    // A folder reached through a link is not destroyed at all.
    std::filesystem::create_directory_symlink(outside, SaveDir() + "door");
    Directory_Destroy("door");
    // With a trailing slash, POSIX calls resolve a link to its folder, so this spelling is tried
    // as well.
    Directory_Destroy("door/");
    EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(SaveDir() + "door"));

    WriteFile(game + "/bundled/x.txt", "b");
    EXPECT_TRUE(Directory_Exists("bundled"));
    // The name resolves into the save area, where no such folder exists, so the bundle's folder
    // stays.
    Directory_Destroy("bundled");
    EXPECT_TRUE(Exists(game + "/bundled/x.txt"));
}

// A tree that stays in place says so on the console; a missing one is nothing to report. With no
// file left to open, nothing of the tree can be removed.
TEST_F(SandboxTest, DirectoryDestroyReportsATreeItCouldNotRemove) {
    ASSERT_TRUE(Directory_Create("world/a/b"));
    // Drops earlier output, so that the exact comparisons below see only what the removals print.
    console.text.clear();
    Directory_Destroy("nothing");
    EXPECT_EQ(console.text, "");

    const size_t saved = HostTest_SetOpenFileLimit(0);
    ASSERT_GT(saved, 0u);
    Directory_Destroy("world");
    // The limit is restored before the checks, since later work needs to open files again.
    HostTest_SetOpenFileLimit(saved);
    EXPECT_TRUE(Directory_Exists("world/a/b"));
    // EMFILE is the error for a process that has reached its limit of open files.
    EXPECT_EQ(console.text, std::string("Unable to remove directory world: ") + std::strerror(EMFILE) + "\n");
}

TEST_F(SandboxTest, FindListsBothPlacesOnce) {
    WriteFile(SaveDir() + "a.ini", "");
    WriteFile(SaveDir() + "both.ini", "");
    WriteFile(game + "/both.ini", "");
    WriteFile(game + "/c.INI", "");
    WriteFile(game + "/other.txt", "");
    std::filesystem::create_directories(game + "/folder.ini");

    std::vector<std::string> names;
    for (std::string name = FileFind_First("*.ini", 0); !name.empty(); name = FileFind_Next()) names.push_back(name);
    // Sorted because the host may list a folder in any order.
    std::sort(names.begin(), names.end());
    // "c.INI" shows that the mask ignores case, "both.ini" appears once, and "folder.ini" is left
    // out because attributes 0 ask for files only.
    EXPECT_EQ(names, (std::vector<std::string>{"a.ini", "both.ini", "c.INI"}));

    names.clear();
    for (std::string name = FileFind_First("*.ini", eFileAttr_Directory); !name.empty(); name = FileFind_Next())
        names.push_back(name);
    EXPECT_NE(std::find(names.begin(), names.end(), "folder.ini"), names.end());
    FileFind_Close();
    EXPECT_EQ(FileFind_Next(), "");
}

TEST_F(SandboxTest, UnzipWritesIntoTheSaveAreaAndRefusesEscapes) {
    const std::string archivePath = game + "/pack.zip";
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    // The final 0 leaves the buffer with the caller, and libzip reads it when the archive is
    // closed, so the text must live until then. String literals do.
    auto add = [archive](const char* name, const char* text) {
        zip_source_t* source = zip_source_buffer(archive, text, std::strlen(text), 0);
        ASSERT_GE(zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8), 0) << name;
    };
    zip_dir_add(archive, "maps", ZIP_FL_ENC_UTF_8);
    add("maps/one.txt", "first");
    add("two.txt", "second");
    add("../escape.txt", "bad");
    add("/abs.txt", "bad");
    // The first ".." leaves "maps", the second "unpacked" and the third the save area itself.
    add("maps/../../../up.txt", "bad");
    ASSERT_EQ(zip_close(archive), 0);

    // The result counts refused entries too: one folder, two good files and three refused names
    // make 6.
    EXPECT_EQ(Zip_Unzip("pack.zip", "unpacked"), 6);
    EXPECT_EQ(ReadFile(SaveDir() + "unpacked/maps/one.txt"), "first");
    EXPECT_EQ(ReadFile(SaveDir() + "unpacked/two.txt"), "second");
    EXPECT_FALSE(Exists(SaveDir() + "escape.txt"));
    EXPECT_FALSE(Exists(SaveDir() + "up.txt"));
    EXPECT_FALSE(Exists(root + "/up.txt"));
    EXPECT_FALSE(Exists("/abs.txt"));
    EXPECT_EQ(Count("UNZIP: refused entry"), 3u);

    // A missing archive gives 0 and is reported under its save area path.
    EXPECT_EQ(Zip_Unzip("missing.zip", "x"), 0);
    EXPECT_NE(console.text.find("Unable to open " + SaveDir() + "missing.zip for decompression\n"), std::string::npos);
}

TEST(Process, ArgumentsSplitWithoutAShell) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    // Backslashes are special only before a quote: two of them there give one backslash and the
    // quote still closes, while those in "c:\dir\file" stay as they are. A doubled quote inside
    // quotes gives one quote, and ";" and "$HOME" are plain text.
    const Case cases[] = {
        {"", {}},
        {"a  b\tc", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x;rm -rf $HOME", {"x;rm", "-rf", "$HOME"}},
        {"a\\\"b", {"a\"b"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"c:\\dir\\file", {"c:\\dir\\file"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Process_SplitArguments(c.text), c.expected) << c.text;
}

TEST_F(SandboxTest, ExecuteProgramPassesArgumentsAsGiven) {
    // A shell would split at the semicolon or run "four"; here both arguments must arrive as plain
    // file names. The files are looked for in the game folder straight after the call, so the
    // program must have finished there by then.
    EXPECT_EQ(Process_ExecuteProgram("touch", "\"one two;three\" $(four)", true), 0);
    EXPECT_TRUE(Exists(game + "/one two;three"));
    EXPECT_TRUE(Exists(game + "/$(four)"));

    // A program that cannot be started gives -1 and a console line, unlike the 0 of the run above.
    EXPECT_EQ(Process_ExecuteProgram("no-such-program-here", "", true), -1);
    EXPECT_NE(console.text.find("Cannot execute no-such-program-here\n"), std::string::npos);
    EXPECT_EQ(Process_ExecuteShell(nullptr, "x"), 0);
}
