// test-label: storage
#include "host/fs/HostFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Runs the HostFs calls against a real folder tree that is built afresh for each test and deleted
// afterwards. SetUp makes a confined "area" and, beside it, "outside" with one file that confined
// calls must neither read nor change; links planted in the area lead either back into it or out of
// it. Tests turn a relative name into a place rooted at the area, make the call, then check the
// disk through std::filesystem and plain streams, which know no root. The last test checks only
// names and masks, so it needs no folder.
class HostFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        top = HostFs_MakeUniqueFolder("/tmp/host-files-test-");
        ASSERT_FALSE(top.empty());
        area = top + "/area";
        outside = top + "/outside";
        // Write creates the parent folders, so these two calls also create "outside" and "area",
        // which must exist before links can be planted.
        Write(outside + "/secret.txt", "secret");
        Write(area + "/a.txt", "a");
        fs::create_directories(area + "/sub/deeper");
        // Links that stay inside.
        fs::create_symlink("a.txt", area + "/same");
        // A link's target is taken from the folder holding the link: ".." from "sub" is the area
        // itself, so this climbs without leaving.
        fs::create_symlink("../a.txt", area + "/sub/up");
        fs::create_directory_symlink(".", area + "/self");
        fs::create_directory_symlink("sub", area + "/subalias");
        // Links that lead out.
        fs::create_symlink(outside + "/secret.txt", area + "/absolute");
        fs::create_symlink("../outside/secret.txt", area + "/climb");
        // The first ".." reaches the area and the second leaves it, one step more than "sub/up"
        // takes.
        fs::create_symlink("../../outside/secret.txt", area + "/sub/climb");
        fs::create_directory_symlink(outside, area + "/door");
        // Starts with a folder that is inside, then goes back to the area and above it, so looking
        // only at the start of the target would not show that it leads out.
        fs::create_directory_symlink("sub/../../outside", area + "/winding");
        fs::create_symlink("loop", area + "/loop");
    }
    // remove_all deletes symbolic links as entries, so "self" and "loop" cannot trap it.
    void TearDown() override { fs::remove_all(top); }

    static void Write(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file, so the bytes can be read at once.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path) {
        // A file that cannot be opened gives an empty string, the same as an empty file.
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The relative part is joined as it stands, so ".." and link names reach HostFs unresolved.
    HostFsPlace In(const std::string& relative) const { return {area + "/" + relative, area}; }

    std::string top, area, outside;
};

TEST_F(HostFilesTest, ConfinedPlacesFollowOnlyLinksThatStayInside) {
    const struct {
        const char* relative;
        const char* expected;  // nullptr: refused
    } cases[] = {
        {"a.txt", "a"},
        {"same", "a"},
        {"sub/up", "a"},
        {"self/self/a.txt", "a"},
        {"subalias/../a.txt", "a"},
        {"sub/deeper/../../a.txt", "a"},
        {"absolute", nullptr},
        {"climb", nullptr},
        {"sub/climb", nullptr},
        {"door/secret.txt", nullptr},
        {"winding/secret.txt", nullptr},
        {"sub/../../outside/secret.txt", nullptr},
        {"loop", nullptr},
        {"missing.txt", nullptr},
        {"a.txt/x", nullptr},
    };
    for (const auto& c : cases) {
        // Set anew for each row, so a refused read that touches its output shows up.
        std::string bytes = "unchanged";
        const bool read = HostFs_ReadFile(In(c.relative), bytes);
        EXPECT_EQ(read, c.expected != nullptr) << c.relative;
        EXPECT_EQ(bytes, c.expected ? c.expected : "unchanged") << c.relative;
        EXPECT_EQ(HostFs_CanRead(In(c.relative)), c.expected != nullptr) << c.relative;
        // A refused link is reported as Missing, just like a name that does not exist; callers
        // cannot tell the two apart.
        EXPECT_EQ(HostFs_Stat(In(c.relative)).kind, c.expected ? HostFsKind::File : HostFsKind::Missing) << c.relative;
    }
    // Without a root the same paths are the system's: the links are followed (this is the bundle).
    std::string bytes;
    EXPECT_TRUE(HostFs_ReadFile({area + "/door/secret.txt", ""}, bytes));
    EXPECT_EQ(bytes, "secret");
    // The root itself is not a confined place; a place outside its root is refused.
    EXPECT_FALSE(HostFs_ReadFile({area, area}, bytes));
    EXPECT_FALSE(HostFs_ReadFile({outside + "/secret.txt", area}, bytes));
}

TEST_F(HostFilesTest, ChangesThroughLinksOutAreRefusedAndLeaveNoTrace) {
    const std::string tooFar = outside + "/made";
    HostFsReplacement replacement;
    EXPECT_FALSE(replacement.Begin(In("door/new.txt")));
    EXPECT_FALSE(replacement.Begin(In("absolute")));
    EXPECT_FALSE(replacement.Error().empty());
    EXPECT_FALSE(HostFs_MakeFolder(In("door/made")));
    EXPECT_FALSE(HostFs_MakeFolder(In("winding/made")));
    // Each side of a rename is tried on its own: first only the target leads out, then only the
    // source.
    EXPECT_FALSE(HostFs_Rename(In("a.txt"), In("door/a.txt")));
    EXPECT_FALSE(HostFs_Rename(In("door/secret.txt"), In("stolen.txt")));
    EXPECT_FALSE(HostFs_RemoveFile(In("door/secret.txt")));
    EXPECT_FALSE(HostFs_RemoveTree(In("door")));
    // "self" stays inside the area and is fine for reading, but tree removal follows no link at
    // all.
    EXPECT_FALSE(HostFs_RemoveTree(In("self")));
    std::vector<std::string> names;
    EXPECT_FALSE(HostFs_ListFolder(In("door"), names));
    EXPECT_TRUE(names.empty());

    std::vector<std::string> left;
    // The iterator does not descend into linked folders. Exactly one entry means nothing was
    // created in, moved into or taken from "outside".
    for (const auto& entry : fs::recursive_directory_iterator(outside)) left.push_back(entry.path().string());
    EXPECT_EQ(left, std::vector<std::string>{outside + "/secret.txt"});
    EXPECT_EQ(Read(outside + "/secret.txt"), "secret");
    EXPECT_EQ(Read(area + "/a.txt"), "a");

    // Removing a link removes the link, never its target.
    EXPECT_TRUE(HostFs_RemoveFile(In("absolute")));
    // is_symlink looks at the entry itself, whereas exists would follow the link and answer for
    // its target.
    EXPECT_FALSE(fs::is_symlink(area + "/absolute"));
    EXPECT_EQ(Read(outside + "/secret.txt"), "secret");
}

TEST_F(HostFilesTest, ReplacementKeepsTheOldFileUntilCommitAndItsPermissions) {
    // Mode 0640 is put on the link's target, so the check after Commit can tell whether the
    // replacement took it over.
    fs::permissions(area + "/a.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    {
        HostFsReplacement replacement;
        ASSERT_TRUE(replacement.Begin(In("sub/up")));  // through a link that stays inside
        ASSERT_TRUE(replacement.Write("new", 3));
        EXPECT_EQ(Read(area + "/a.txt"), "a");
        // Dropped without a commit: the old file stays and no temporary is left.
    }
    EXPECT_EQ(Read(area + "/a.txt"), "a");
    size_t entries = 0;
    // The search is in the area, not in "sub": the temporary file belongs beside the resolved
    // target, a.txt. Each match adds one.
    for (const auto& entry : fs::directory_iterator(area)) entries += HostFs_IsTemporaryName(entry.path().filename());
    EXPECT_EQ(entries, 0u);

    HostFsReplacement replacement;
    ASSERT_TRUE(replacement.Begin(In("sub/up")));
    ASSERT_TRUE(replacement.Write("new", 3));
    ASSERT_TRUE(replacement.Commit());
    EXPECT_EQ(Read(area + "/a.txt"), "new");
    // The rename must land on the target; landing on the link's own name would turn "sub/up" into
    // a plain file.
    EXPECT_TRUE(fs::is_symlink(area + "/sub/up"));
    EXPECT_EQ(fs::status(area + "/a.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A place outside any root names its whole path: the temporary file still stands beside the file.
TEST_F(HostFilesTest, AnUnconfinedReplacementWritesBesideItsFile) {
    // No such file exists yet, so this also covers a replacement with no old file to copy
    // permissions from.
    const std::string path = area + "/free.txt";
    {
        HostFsReplacement open;
        ASSERT_TRUE(open.Begin(HostFsPlace{path, ""}));
        size_t beside = 0;
        for (const auto& entry : fs::directory_iterator(area))
            beside += HostFs_IsTemporaryName(entry.path().filename());
        // Nothing has been written yet, so Begin alone must have created the temporary file.
        EXPECT_EQ(beside, 1u);
    }
    HostFsReplacement replacement;
    ASSERT_TRUE(replacement.Begin(HostFsPlace{path, ""}));
    ASSERT_TRUE(replacement.Write("free", 4));
    ASSERT_TRUE(replacement.Commit());
    EXPECT_EQ(Read(path), "free");
}

// The temporary name's length does not grow with the name saved: every name the file system takes
// saves, up to its longest; one longer fails at the start and says why, and leaves nothing behind.
TEST_F(HostFilesTest, EveryNameTheFileSystemTakesIsReplacedWhole) {
    const long longest = pathconf(area.c_str(), _PC_NAME_MAX);
    // pathconf returns -1 on failure or when there is no limit; stopping here keeps that from
    // becoming a huge size_t below.
    ASSERT_GT(longest, 20);
    // The older temporary name adds 20 bytes to the saved name: a dot, the 13 of ".runner-save-"
    // and six more. With a limit of 255, 235 would just fit and 236 would not; the present form is
    // 25 bytes for every name.
    for (size_t length : {size_t(235), size_t(236), size_t(longest)}) {
        const std::string name(length, 'n');
        Write(area + "/" + name, "old");
        HostFsReplacement replacement;
        ASSERT_TRUE(replacement.Begin(In(name))) << length << ": " << replacement.Error();
        ASSERT_TRUE(replacement.Write("new", 3));
        EXPECT_TRUE(replacement.Commit()) << length << ": " << replacement.Error();
        EXPECT_EQ(Read(area + "/" + name), "new") << length;
    }
    HostFsReplacement tooLong;
    EXPECT_FALSE(tooLong.Begin(In(std::string(size_t(longest) + 1, 'n'))));
    EXPECT_EQ(tooLong.Error(), std::strerror(ENAMETOOLONG));
    for (const auto& entry : fs::directory_iterator(area))
        EXPECT_FALSE(HostFs_IsTemporaryName(entry.path().filename())) << entry.path();
}

TEST_F(HostFilesTest, RemoveTreeTakesNoLinkAndNeverTheRoot) {
    Write(area + "/tree/x/y.txt", "y");
    fs::create_directory_symlink(outside, area + "/tree/x/out");
    fs::create_directory_symlink("tree", area + "/treealias");
    EXPECT_FALSE(HostFs_RemoveTree({area, area}));
    // Resolves to the area itself, so the root must be recognised even when it is not spelled as
    // the root.
    EXPECT_FALSE(HostFs_RemoveTree(In("tree/..")));
    EXPECT_FALSE(HostFs_RemoveTree(In("treealias")));  // reached through a link
    EXPECT_TRUE(fs::exists(area + "/tree/x/y.txt"));
    EXPECT_TRUE(HostFs_RemoveTree(In("tree")));
    EXPECT_FALSE(fs::exists(area + "/tree"));
    EXPECT_EQ(Read(outside + "/secret.txt"), "secret");
    EXPECT_EQ(Read(area + "/a.txt"), "a");
}

// A tree ten times deeper than the number of files the process may hold open is removed whole,
// folders beside the way down too, and a link inside it is removed without being followed.
TEST_F(HostFilesTest, RemoveTreeOfAnyDepthUnderALowLimitOfOpenFiles) {
    constexpr int kDepth = 640;
    constexpr rlim_t kOpenFiles = 64;
    int folder = open(area.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (int level = 0; level < kDepth; ++level) {
        // Only the top folder has its own name, so removing "deep" covers the whole chain.
        const char* name = level == 0 ? "deep" : "d";
        ASSERT_EQ(mkdirat(folder, name, 0777), 0) << level;
        // At level 320 the link stands beside that level's "d", halfway down, where following it
        // would reach "outside".
        if (level == kDepth / 2) ASSERT_EQ(symlinkat(outside.c_str(), folder, "out"), 0);
        // Levels 1, 101 and so on up to 601 get a sibling; starting at 1 keeps the first one
        // inside "deep" and not in the area.
        if (level % 100 == 1) ASSERT_EQ(mkdirat(folder, "side", 0777), 0);  // a folder beside the way down
        // The next folder is opened before the current one is closed, so building the chain holds
        // at most two of its folders open.
        const int next = openat(folder, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        ASSERT_GE(next, 0) << level;
        folder = next;
    }
    const int file = openat(folder, "bottom.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    close(folder);
    ASSERT_GE(file, 0);
    close(file);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again.
    low.rlim_cur = kOpenFiles;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    int error = 0;
    // The result is kept and checked later, so that the limit is restored before the checks, which
    // open files themselves.
    const bool removed = HostFs_RemoveTree(In("deep"), &error);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_TRUE(removed) << std::strerror(error);
    EXPECT_FALSE(fs::exists(area + "/deep"));
    EXPECT_EQ(Read(outside + "/secret.txt"), "secret");
}

TEST_F(HostFilesTest, RemoveTreeSaysWhyItFailed) {
    int error = 0;
    EXPECT_FALSE(HostFs_RemoveTree(In("missing"), &error));
    EXPECT_EQ(error, ENOENT);
    // `error` still holds ENOENT from the call before, so a match shows that this failure set it
    // anew.
    EXPECT_FALSE(HostFs_RemoveTree(In("a.txt"), &error));
    EXPECT_EQ(error, ENOTDIR);
}

TEST(HostFiles, TemporaryNamesAndMasks) {
    const struct {
        const char* name;
        bool temporary;
    } names[] = {
        {".save.ini.runner-save-Ab12Cd", true},
        {".x.runner-save-zzzzzz", true},
        {".x.runner-save-zzzzz", false},
        {"x.runner-save-zzzzzz", false},
        {"..runner-save-ABCDEF", false},
        {".runner-save-ABCDEF", false},
        {".x.runner-save-ABCDEFG", false},
        {".x.runner-save-AB_DEF", false},
        {".runner-save-Ab12Cd34Ef56", true},
        {".a.ini.runner-save-Ab12Cd", true},
        {".runner-save-Ab12Cd34Ef5", false},
        {".runner-save-Ab12Cd34Ef567", false},
        {".runner-save-Ab12Cd34E_56", false},
        // A game's own files that look temporary are never the runner's.
        {"save.ini.tmpAb12Cd", false},
        {"x.tmpzzzzzz", false},
        {"x.tmp", false},
    };
    // The older form needs a non-empty name between the dots, so "..runner-save-ABCDEF" fails;
    // both forms need their exact count, so six characters after a bare ".runner-save-" fail, as
    // do 11 and 13.
    for (const auto& c : names) EXPECT_EQ(HostFs_IsTemporaryName(c.name), c.temporary) << c.name;

    EXPECT_TRUE(HostFs_MatchesMask("*.ini", "Save.INI"));
    EXPECT_TRUE(HostFs_MatchesMask("slot?.sav", "slot3.sav"));
    // The mask must cover the whole name: "*.ini" has nothing left to match ".bak".
    EXPECT_FALSE(HostFs_MatchesMask("*.ini", "save.ini.bak"));
}

}  // namespace
