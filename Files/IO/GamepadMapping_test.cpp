/*
 * Checks the mapping parser, the database and the step that turns raw joystick values into mapped
 * ones. No device is involved: mappings come from text lines and raw values from plain vectors.
 * The database and the console hook are shared by the whole program, so the fixture empties the
 * one and swaps the other around each test.
 */
#include "Files/IO/GamepadMapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Object/ObjectTestWorld.h"

namespace {

class Mappings : public ::testing::Test {
protected:
    void SetUp() override {
        GamepadMapping_ClearDatabase();
        saved = ReleaseConsole;
        ReleaseConsole = &console;
    }
    void TearDown() override {
        // The captured console is a member of the fixture, so the hook must stop pointing at it
        // before the fixture is destroyed.
        ReleaseConsole = saved;
        GamepadMapping_ClearDatabase();
    }
    CapturedConsole console;
    tagIConsole* saved = nullptr;
};

TEST_F(Mappings, LinesAreReadBackInEntryOrderEndingWithAComma) {
    struct Case {
        const char* line;
        const char* text;  // null: not a mapping
    };
    // Output follows entry order, not line order: b:b1,A:b0 comes back as a:b0,b:b1 with the key
    // in lower case. The signs of +a2~ are not printed, and the unknown platform Plan9 reads as
    // Windows, code 0.
    const Case cases[] = {
        {"abc,Pad,b:b1,A:b0,platform:Linux", "abc,Pad,platform:linux,a:b0,b:b1,"},
        {"abc,Pad,dpup:h0.1,back:b9,lefttrigger:+a2~", "abc,Pad,platform:linux,lefttrigger:a2,dpup:h0.1,back:b9,"},
        // A field without a colon ends the line; unknown names and empty values are skipped.
        {"abc,Pad,x:b2,bogus:b3,y:,stop,a:b0", "abc,Pad,platform:linux,x:b2,"},
        {"abc,Mac pad,a:b0,platform:Mac OS X,", "abc,Mac pad,platform:Mac OS X,a:b0,"},
        {"abc,Other,platform:Plan9,", "abc,Other,platform:Windows,"},
        {"xyz", nullptr},
        {"abc,Pad only", nullptr},
    };
    for (const Case& c : cases) {
        auto mapping = GamepadMapping_Parse(c.line);
        if (!c.text) {
            EXPECT_EQ(mapping, nullptr) << c.line;
            continue;
        }
        ASSERT_NE(mapping, nullptr) << c.line;
        EXPECT_EQ(mapping->ToString(), c.text);
    }
}

TEST_F(Mappings, SignsAreKeptAndABadValueIsLoggedAndLeftEmpty) {
    auto mapping = GamepadMapping_Parse("g,n,leftx:-a0~,lefty:+a1,a:q7");
    ASSERT_NE(mapping, nullptr);
    // Entry 16 is leftx and 17 is lefty: the minus and the trailing tilde of -a0~ give 2 | 4 = 6.
    EXPECT_EQ(mapping->entries[16].signFlags, 2 | 4);
    EXPECT_EQ(mapping->entries[17].signFlags, 1);
    EXPECT_EQ(mapping->entries[0].kind, MappingSource::None);
    EXPECT_NE(console.text.find("Unable to parse gamepad mapping value - q7"), std::string::npos);
}

TEST_F(Mappings, TheDatabaseSkipsCommentsAndLogsLinesThatAreNotMappings) {
    const int added = GamepadMapping_ParseDatabase("# comment\r\nxyz\n\n\rg1,One,a:b0\r\ng2,Two,a:b1\n");
    EXPECT_EQ(added, 2);
    EXPECT_NE(console.text.find("Unable to parse mapping string - xyz\n"), std::string::npos);
    EXPECT_EQ(console.text.find("comment"), std::string::npos);
    // Newest first, so g2, added last, comes out before g1.
    EXPECT_EQ(GamepadMapping_DatabaseText(), "g2,Two,platform:linux,a:b1,\ng1,One,platform:linux,a:b0,\n");
    EXPECT_FALSE(GamepadMapping_AddFromString("xyz"));
    EXPECT_EQ(GamepadMapping_DatabaseText().find("xyz"), std::string::npos);
    ASSERT_NE(GamepadMapping_FindByGuid("G1"), nullptr);
    EXPECT_EQ(GamepadMapping_FindByGuid("G1")->name, "One");
}

TEST_F(Mappings, AMappedPadShowsSeventeenButtonsThenTheUnusedRawOnes) {
    auto mapping = GamepadMapping_Parse(
        "g,n,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,start:b6,"
        "guide:b7,leftstick:b8,rightstick:b9,lefttrigger:a2,dpup:h0.1,leftx:a0,"
        "lefty:b11,back:b40");
    ASSERT_NE(mapping, nullptr);
    std::vector<float> rawButtons(12, 0.0f), rawAxes = {0.25f, -0.5f, 0.0f}, buttons, axes;
    rawButtons[10] = 1.0f;
    rawButtons[11] = 1.0f;
    GamepadMapping_Apply(*mapping, rawButtons, rawAxes, {1}, buttons, axes);
    // Raw buttons 0..9 are taken by button entries, which leaves 10 and 11 of the twelve.
    ASSERT_EQ(buttons.size(), 17u + 2u);
    EXPECT_EQ(buttons[6], 0.5f) << "a resting axis as a trigger reads half way";
    EXPECT_EQ(buttons[12], 1.0f) << "the hat's up bit";
    EXPECT_EQ(buttons[16], 0.0f) << "a source beyond the raw buttons reads 0";
    EXPECT_EQ(buttons[17], 1.0f) << "raw button 10 is unused and follows the mapped ones";
    EXPECT_EQ(buttons[18], 1.0f) << "raw button 11 fed an axis only, so it stays too";
    // Axis 0 went to leftx. Axis 1 is named by no entry and axis 2 feeds only the trigger button,
    // so both stay behind the four mapped axes.
    ASSERT_EQ(axes.size(), 4u + 2u);
    EXPECT_EQ(axes[0], 0.25f);
    EXPECT_EQ(axes[1], 1.0f);
    EXPECT_EQ(axes[4], -0.5f);
    EXPECT_EQ(axes[5], 0.0f);
}

}  // namespace
