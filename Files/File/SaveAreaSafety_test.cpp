// The save area against what another program (or a damaged archive) can plant in it: symbolic
// links that lead out, names that mean the save area itself, oversized archive entries and the
// temporary files of a save that was killed.
#include <zip.h>

#include <cstring>
#include <functional>
#include <map>

#include "Files/File/IBuffer.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsSecureSave.h"
#include "Files/File/BinaryFile.h"
#include "Files/File/FileSystem.h"
#include "Files/File/Ini.h"
#include "Files/File/LegacyFile.h"
#include "Files/File/TextFile.h"
#include "Files/File/Zip.h"
#include "Files/File/testing/SandboxFixture.h"
#include "Files/Image/Image.h"
#include "Platform/MemoryManager.h"

namespace {

class SaveAreaSafety : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        outside = root + "/outside";
        WriteFile(outside + "/secret.txt", "secret");
        std::filesystem::create_directories(SaveDir());
        File_InitTextTable();
        File_InitBinaryTable();
    }

    void TearDown() override {
        File_CloseAllBinary();
        SandboxTest::TearDown();
    }

    // Every file under the outside folder with its contents.
    std::map<std::string, std::string> OutsideFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(outside))
            files[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "<folder>";
        return files;
    }

    void MakeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        for (const auto& [name, text] : entries) {
            zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
            ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
        }
        ASSERT_EQ(zip_close(archive), 0);
    }

    std::string outside;
};

// Links planted in the save area, absolute and relative, to a folder and to a file outside it.
// Each built-in reads or writes through them; nothing outside may be read, changed or created.
TEST_F(SaveAreaSafety, LinksInTheSaveAreaNeverLeadOut) {
    std::filesystem::create_directory_symlink(outside, SaveDir() + "door");
    std::filesystem::create_directory_symlink("../../outside", SaveDir() + "backdoor");
    std::filesystem::create_symlink(outside + "/secret.txt", SaveDir() + "secret.txt");
    std::filesystem::create_symlink("../../outside/secret.txt", SaveDir() + "relative.txt");
    WriteFile(SaveDir() + "mine.txt", "mine");
    WriteFile(game + "/bundle.txt", "bundle");
    MakeArchive(game + "/pack.zip", {{"door/from-zip.txt", "z"}, {"a.txt", "z"}});
    std::filesystem::create_symlink(game + "/pack.zip", SaveDir() + "pack-link.zip");
    std::filesystem::create_directories(SaveDir() + "unpacked");
    std::filesystem::create_directory_symlink("../../../outside", SaveDir() + "unpacked/door");
    ASSERT_EQ(ReadFile(SaveDir() + "unpacked/door/secret.txt"), "secret");
    const auto untouched = OutsideFiles();

    const struct {
        const char* what;
        std::function<void()> act;
    } attempts[] = {
        {"text write",
         [] {
             int f = TextFile_OpenWrite("door/t.txt");
             TextFile_WriteString(f, "x");
             TextFile_Close(f);
         }},
        {"text write relative",
         [] {
             int f = TextFile_OpenWrite("backdoor/t.txt");
             TextFile_WriteString(f, "x");
             TextFile_Close(f);
         }},
        {"text over link",
         [] {
             int f = TextFile_OpenWrite("secret.txt");
             TextFile_WriteString(f, "x");
             TextFile_Close(f);
         }},
        {"text append",
         [] {
             int f = TextFile_OpenAppend("relative.txt");
             TextFile_WriteString(f, "x");
             TextFile_Close(f);
         }},
        {"binary",
         [] {
             int f = BinaryFile_Open("door/b.bin", 1);
             BinaryFile_WriteByte(f, 7);
             BinaryFile_Close(f);
         }},
        {"binary over link",
         [] {
             int f = BinaryFile_Open("secret.txt", 2);
             BinaryFile_WriteByte(f, 7);
             BinaryFile_Close(f);
         }},
        {"legacy",
         [] {
             LegacyFile_OpenWrite("door/l.txt");
             LegacyFile_WriteString("x");
             LegacyFile_Close();
         }},
        {"ini",
         [] {
             Ini_OpenFile("backdoor/i.ini");
             Ini_WriteString("s", "k", "v");
             Ini_Close();
         }},
        {"copy into", [] { FileSystem_Copy("bundle.txt", "door/c.txt"); }},
        {"copy over link", [] { FileSystem_Copy("bundle.txt", "secret.txt"); }},
        {"rename into", [] { FileSystem_Rename("mine.txt", "door/moved.txt"); }},
        {"folder", [] { Directory_Create("door/made/deeper"); }},
        {"buffer",
         [] {
             Buffer_Standard buffer(4, eBuffer_Grow, 1);
             buffer.Save("door/buf.bin", 0, 4);
         }},
        {"secure map", [] { DsSecure_SaveFile(DsMap_CreateWithPairs(0, nullptr), "backdoor/map.dat"); }},
        {"unzip destination", [] { Zip_Unzip("pack.zip", "door"); }},
        {"unzip entry", [] { Zip_Unzip("pack.zip", "unpacked"); }},
        {"image",
         [] {
             const uint8_t pixel[4] = {1, 2, 3, 4};
             write_png_file("door/shot.png", pixel, 1, 1);
         }},
        {"delete",
         [] {
             FileSystem_Delete("door/secret.txt");
             FileSystem_Delete("relative.txt");
         }},
        {"destroy",
         [] {
             Directory_Destroy("door");
             Directory_Destroy("backdoor/");
         }},
    };
    for (const auto& attempt : attempts) {
        attempt.act();
        EXPECT_EQ(OutsideFiles(), untouched) << attempt.what;
        // Undo a change, so that the next attempt is judged on its own.
        std::filesystem::remove_all(outside);
        WriteFile(outside + "/secret.txt", "secret");
    }

    // Nothing is read through them either.
    EXPECT_FALSE(FileSystem_Exists("secret.txt"));
    EXPECT_FALSE(FileSystem_Exists("door/secret.txt"));
    EXPECT_EQ(TextFile_OpenRead("backdoor/secret.txt"), -1);
    EXPECT_EQ(FileSystem_Attributes("door/secret.txt"), 0);
    EXPECT_FALSE(Directory_Exists("door"));
    int64_t size = 0;
    EXPECT_EQ(LoadSave_LoadFoundFile("door/secret.txt", &size), nullptr);
    std::string bytes;
    EXPECT_FALSE(LoadSave_LoadSaveFile("secret.txt", bytes));
    EXPECT_EQ(FileFind_First("door/*", 0), "");
    EXPECT_EQ(Zip_Unzip("pack-link.zip", "elsewhere"), 0);  // an archive reached through a link out
    EXPECT_EQ(ReadFile(SaveDir() + "mine.txt"), "mine");
}

// Links that stay inside the save area work as before, and plain files are untouched by the rule.
TEST_F(SaveAreaSafety, LinksThatStayInsideStillWork) {
    WriteFile(SaveDir() + "data/real.txt", "real");
    std::filesystem::create_directory_symlink("data", SaveDir() + "alias");
    std::filesystem::create_symlink("../data/real.txt", SaveDir() + "data2");
    std::filesystem::create_directories(SaveDir() + "nested");
    std::filesystem::create_symlink("../data/real.txt", SaveDir() + "nested/up.txt");

    std::string bytes;
    EXPECT_TRUE(LoadSave_LoadSaveFile("alias/real.txt", bytes));
    EXPECT_EQ(bytes, "real");
    EXPECT_TRUE(LoadSave_LoadSaveFile("nested/up.txt", bytes));
    EXPECT_EQ(bytes, "real");
    EXPECT_TRUE(LoadSave_WriteSaveFile("alias/new.txt", "n", 1));
    EXPECT_EQ(ReadFile(SaveDir() + "data/new.txt"), "n");
    EXPECT_TRUE(Directory_Exists("alias"));
    EXPECT_FALSE(LoadSave_LoadSaveFile("data2", bytes));  // "../data" from the save area leaves it
}

// directory_destroy of a name that means the save area itself removes nothing.
TEST_F(SaveAreaSafety, DestroyingTheSaveAreaItselfIsRefused) {
    WriteFile(SaveDir() + "slot.sav", "keep");
    WriteFile(SaveDir() + "sub/x.txt", "x");
    const std::string saveArea = SaveDir();  // outlives the list below, which only points into it
    for (const char* name : {"", ".", "./", "sub/..", "sub/../", "./sub/..", "sub\\..", saveArea.c_str()}) {
        Directory_Destroy(name);
        EXPECT_EQ(ReadFile(SaveDir() + "slot.sav"), "keep") << '"' << name << '"';
    }
    EXPECT_TRUE(Exists(SaveDir() + "sub/x.txt"));
    Directory_Destroy("sub/../sub");
    EXPECT_FALSE(Exists(SaveDir() + "sub"));
    EXPECT_EQ(ReadFile(SaveDir() + "slot.sav"), "keep");
}

// An entry that claims more than the limit is refused before anything is read, and an entry whose
// data runs past its claim is cut off; the entries around it and the files already there stay.
TEST_F(SaveAreaSafety, OversizedZipEntriesAreRefused) {
    const std::string archivePath = game + "/claims.zip";
    MakeArchive(archivePath, {{"first.txt", "one"}, {"huge.bin", std::string(4096, 'h')}, {"last.txt", "three"}});
    // Rewrite the claimed size of "huge.bin" to 4 GiB - 1 in its central directory record.
    std::string bytes = ReadFile(archivePath);
    const size_t central = bytes.find(std::string("PK\x01\x02", 4), 0);
    ASSERT_NE(central, std::string::npos);
    size_t record = central;
    for (int i = 0; i < 3 && record != std::string::npos; ++i) {
        const uint16_t nameLength = static_cast<uint8_t>(bytes[record + 28]) | static_cast<uint8_t>(bytes[record + 29])
                                                                                   << 8;
        if (bytes.compare(record + 46, nameLength, "huge.bin") == 0) break;
        record = bytes.find(std::string("PK\x01\x02", 4), record + 46);
    }
    ASSERT_NE(record, std::string::npos);
    const char claimed[4] = {'\xFE', '\xFF', '\xFF', '\xFF'};
    std::memcpy(&bytes[record + 24], claimed, 4);
    WriteFile(archivePath, bytes);
    WriteFile(SaveDir() + "out/huge.bin", "old");

    console.text.clear();
    EXPECT_EQ(Zip_Unzip("claims.zip", "out"), 3);
    EXPECT_EQ(ReadFile(SaveDir() + "out/first.txt"), "one");
    EXPECT_EQ(ReadFile(SaveDir() + "out/last.txt"), "three");
    EXPECT_EQ(ReadFile(SaveDir() + "out/huge.bin"), "old");
    EXPECT_NE(console.text.find("UNZIP: refused entry huge.bin: larger than 256 MiB"), std::string::npos)
        << console.text;
}

TEST_F(SaveAreaSafety, EntriesUpToTheLimitStreamThrough) {
    std::string large(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
    MakeArchive(game + "/large.zip", {{"large.bin", large}});
    EXPECT_EQ(Zip_Unzip("large.zip", "big"), 1);
    EXPECT_TRUE(ReadFile(SaveDir() + "big/large.bin") == large);
}

// Deep folders: every kind of write and a folder at 2,000 levels below the save area work (a walk
// that reopened every prefix, or held a descriptor a level, failed or took minutes here), and a
// path longer than the system opens is refused with the sandbox's line before anything walks it.
TEST_F(SaveAreaSafety, DeepPathsWorkAndOverlongOnesAreRefused) {
    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += "d/";
    ASSERT_LT((SaveDir() + deep + "file.txt").size(), HostFs_MaxPathLength());

    int text = TextFile_OpenWrite((deep + "t.txt").c_str());
    TextFile_WriteString(text, "t");
    TextFile_Close(text);
    int binary = BinaryFile_Open((deep + "b.bin").c_str(), 1);
    BinaryFile_WriteByte(binary, 7);
    BinaryFile_Close(binary);
    LegacyFile_OpenWrite((deep + "l.txt").c_str());
    LegacyFile_WriteString("l");
    LegacyFile_Close();
    Ini_OpenFile((deep + "i.ini").c_str());
    Ini_WriteString("s", "k", "v");
    Ini_Close();
    WriteFile(game + "/bundle.txt", "bundle");
    FileSystem_Copy("bundle.txt", (deep + "c.txt").c_str());
    Directory_Create((deep + "made").c_str());

    EXPECT_EQ(ReadFile(SaveDir() + deep + "t.txt"), "t");
    EXPECT_EQ(ReadFile(SaveDir() + deep + "b.bin"), "\x07");
    EXPECT_EQ(ReadFile(SaveDir() + deep + "l.txt").substr(0, 1), "l");
    EXPECT_NE(ReadFile(SaveDir() + deep + "i.ini").find("k=\"v\""), std::string::npos);
    EXPECT_EQ(ReadFile(SaveDir() + deep + "c.txt"), "bundle");
    EXPECT_TRUE(Directory_Exists((deep + "made").c_str()));

    std::string overlong;
    while (overlong.size() <= HostFs_MaxPathLength()) overlong += "e/";
    console.text.clear();
    EXPECT_FALSE(Directory_Create((overlong + "x").c_str()));
    text = TextFile_OpenWrite((overlong + "t.txt").c_str());
    TextFile_WriteString(text, "t");
    TextFile_Close(text);
    EXPECT_FALSE(Exists(SaveDir() + "e"));
    EXPECT_NE(console.text.find("Error! not allowing file operation with filename"), std::string::npos);
}

// A save killed before its rename leaves ".<name>.runner-save-XXXXXX"; opening the save area sweeps
// them away, in sub-folders too, and keeps everything else: a game's own files whatever their names
// (a game may well call its files "*.tmpXXXXXX"), and nothing reached through a link.
TEST_F(SaveAreaSafety, StaleTemporaryFilesGoWhenTheSaveAreaOpens) {
    WriteFile(SaveDir() + "slot.sav", "keep");
    WriteFile(SaveDir() + ".slot.sav.runner-save-A1b2C3", "half");
    WriteFile(SaveDir() + "deep/er/.x.ini.runner-save-zzzzzz", "half");
    const char* kept[] = {"notes.tmp",           "a.tmpABCDE",           "slot.sav.tmpA1b2C3",       "x.ini.tmpzzzzzz",
                          ".runner-save-ABCDEF", ".a.runner-save-ABCDE", ".x.runner-save-123456.bak"};
    for (const char* name : kept) WriteFile(SaveDir() + name, "k");
    std::filesystem::create_directories(SaveDir() + ".folder.runner-save-QWERTY");
    WriteFile(outside + "/.victim.runner-save-ABCDEF", "outside");
    std::filesystem::create_directory_symlink(outside, SaveDir() + "door");

    LoadSave_SetProjectName("TestGame");  // the save area is opened again
    std::string path;
    LoadSave_ResolveSavePath(path, "slot.sav");

    EXPECT_FALSE(Exists(SaveDir() + ".slot.sav.runner-save-A1b2C3"));
    EXPECT_FALSE(Exists(SaveDir() + "deep/er/.x.ini.runner-save-zzzzzz"));
    EXPECT_EQ(ReadFile(SaveDir() + "slot.sav"), "keep");
    for (const char* name : kept) EXPECT_TRUE(Exists(SaveDir() + name)) << name;
    EXPECT_TRUE(Exists(SaveDir() + ".folder.runner-save-QWERTY"));
    EXPECT_EQ(ReadFile(outside + "/.victim.runner-save-ABCDEF"), "outside");
}

}  // namespace
