#include "Files/OS/Achievement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/File/testing/SandboxFixture.h"
#include "Files/Runner/ModuleReset.h"

namespace {

std::string Record(uint32_t kind, const std::string& name, uint32_t value) {
    std::string bytes;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    u32(kind);
    bytes += name;
    bytes += '\0';
    u32(value);
    return bytes;
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class AchievementCache : public SandboxTest {
protected:
    void SetUp() override {
        Runner_ResetAll();
        SandboxTest::SetUp();
        m_savedDebug = DebugConsole;
        DebugConsole = &console;
    }
    void TearDown() override {
        DebugConsole = m_savedDebug;
        SandboxTest::TearDown();
        Runner_ResetAll();
    }
    std::string CacheFile() const { return SaveDir() + "playerachievementcache.dat"; }

    tagIConsole* m_savedDebug = nullptr;
};

// Entries are written in list order as kind, name, NUL, value, with no header; a registration
// reads them back and marks achievements unavailable.
TEST_F(AchievementCache, EntriesRoundTripThroughTheFile) {
    Achievement_SetAvailable(true);
    AchievementCache_Add(1, "wins", 7);
    AchievementCache_Add(2, "ratio", FloatBits(0.5f));
    EXPECT_FALSE(AchievementCache_IsDirty());
    EXPECT_EQ(ReadFile(CacheFile()), Record(1, "wins", 7) + Record(2, "ratio", FloatBits(0.5f)));

    Achievement_Reset();
    Achievement_SetAvailable(true);
    Achievement_RegistrationStart();
    EXPECT_FALSE(Achievement_IsAvailable());
    const auto entries = AchievementCache_Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "wins");
    EXPECT_EQ(entries[0].value, 7u);
    EXPECT_EQ(entries[1].kind, 2u);
    EXPECT_EQ(entries[1].value, FloatBits(0.5f));
}

// A file whose last record is cut short (in its name, or in its value) loads its complete records.
TEST_F(AchievementCache, ARecordCutShortAtTheEndIsDropped) {
    const std::string whole = Record(1, "a", 1) + Record(3, "bb", 2);
    for (const std::string& tail :
         {Record(1, "ccc", 3).substr(0, 6), Record(1, "ccc", 3).substr(0, 10), std::string("\x01\x00", 2)}) {
        Achievement_Reset();
        WriteFile(CacheFile(), whole + tail);
        AchievementCache_Load();
        const auto entries = AchievementCache_Entries();
        ASSERT_EQ(entries.size(), 2u) << tail.size();
        EXPECT_EQ(entries[1].name, "bb");
        EXPECT_EQ(ReadFile(CacheFile()), whole);
    }
}

// The cache takes entries while it holds at most 2048: the 2049th is the last one kept.
TEST_F(AchievementCache, AddsBeyondTheLimitAreIgnored) {
    std::string file;
    for (int i = 0; i < 2049; ++i) file += Record(1, "n" + std::to_string(i), static_cast<uint32_t>(i));
    WriteFile(CacheFile(), file);
    AchievementCache_Load();
    ASSERT_EQ(AchievementCache_Entries().size(), 2049u);
    AchievementCache_Add(1, "late", 1);
    EXPECT_EQ(AchievementCache_Entries().size(), 2049u);
    EXPECT_EQ(ReadFile(CacheFile()), file);

    Achievement_Reset();
    WriteFile(CacheFile(), file.substr(0, file.size() - Record(1, "n2048", 2048).size()));
    AchievementCache_Load();
    AchievementCache_Add(1, "last", 1);
    EXPECT_EQ(AchievementCache_Entries().size(), 2049u);
    EXPECT_EQ(AchievementCache_Entries().back().name, "last");
}

// An empty cache writes nothing; a shutdown keeps the old file when there is nothing to write.
TEST_F(AchievementCache, AnEmptyCacheWritesNoFile) {
    Achievement_OnShutdown();
    EXPECT_FALSE(Exists(CacheFile()));
}

// A pause request is the next frame's pause event, and only that frame's.
TEST_F(AchievementCache, APauseRequestLastsOneFrame) {
    Pause_Request();
    EXPECT_FALSE(Pause_IsPaused());
    Pause_Update();
    EXPECT_TRUE(Pause_IsPaused());
    EXPECT_EQ(console.text, "Pause event has been registered for this frame\n");
    Pause_Update();
    EXPECT_FALSE(Pause_IsPaused());
    Pause_Update();
    EXPECT_EQ(console.text,
              "Pause event has been registered for this frame\n"
              "Pause event has been unregistered\n");
}

}  // namespace
