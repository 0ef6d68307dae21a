/*
 * Checks the path text rules on fixed strings, without touching the file system.
 */
#include "Files/File/FilePath.h"

#include <gtest/gtest.h>

TEST(FilePath, NormaliseCollapsesDotsAndBackslashes) {
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    };
    // For "a/../../x" against "/g/h" the parts grow to g, h, a; the two ".." remove a and h, and x
    // follows, giving "/g/x".
    const Case cases[] = {
        {"save0.ini", "/g", "/g/save0.ini"},
        {"../x", "/g/h", "/g/x"},
        {"a/../../x", "/g/h", "/g/x"},
        {"..\\x", "/g/h", "/g/x"},
        {"saves\\slot.ini", "/g", "/g/saves/slot.ini"},
        {"/a//b/./c/", "/ignored", "/a/b/c"},
        {"../../../..", "/a", "/"},
        {"", "/g", "/g"},
    };
    for (const Case& c : cases) EXPECT_EQ(FilePath::Normalise(c.path, c.base), c.expected) << c.path;
}

TEST(FilePath, IsWithinMatchesWholeComponents) {
    EXPECT_TRUE(FilePath::IsWithin("/a/game", "/a/game"));
    EXPECT_TRUE(FilePath::IsWithin("/a/game/x", "/a/game/"));
    EXPECT_FALSE(FilePath::IsWithin("/a/gamedata/x", "/a/game"));
    // Differs from the folder in case alone, which is enough to be outside it.
    EXPECT_FALSE(FilePath::IsWithin("/a/Game/x", "/a/game"));
    EXPECT_TRUE(FilePath::IsWithin("/anything", "/"));
    EXPECT_EQ(FilePath::RelativeTo("/a/game/s/x.ini", "/a/game/"), "s/x.ini");
}
