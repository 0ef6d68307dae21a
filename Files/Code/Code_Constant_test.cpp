// test-label: script
#include "Files/Code/Code_Constant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Base/CapturedConsole.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Runner/Modules.h"

namespace {

// Gives each test the table of the older model without Steam and empties it afterwards, since the
// table is global and would otherwise carry definitions into the next test.
class Constants : public ::testing::Test {
protected:
    void SetUp() override { Runner_RegisterConstants(false, false); }
    void TearDown() override { Constant_FreeAll(); }
    // Invalid names are reported on the release console.
    ConsoleCapture m_console{ReleaseConsole};
    // A missing constant gives -12345, which no expectation here uses, so the comparison fails
    // with a readable number instead of reading through null.
    static double Value(const char* name) {
        const ScriptValue* v = Constant_Find(name);
        return v ? v->real : -12345;
    }
};

TEST_F(Constants, BuiltInValues) {
    struct {
        const char* name;
        double value;
    } cases[] = {{"c_red", 255},
                 {"c_orange", 4235519},
                 {"c_silver", 12632256},
                 {"vk_lshift", 160},
                 {"vk_rshift", 161},
                 {"vk_lcontrol", 162},
                 {"vk_lalt", 164},
                 {"vk_f12", 123},
                 {"vk_numpad9", 105},
                 {"gp_face1", 32769},
                 {"gp_axisrv", 32788},
                 {"ev_user15", 25},
                 {"ev_joystick2_button8", 43},
                 {"cr_size_all", -22},
                 {"os_tvos", 20},
                 {"os_psp", 2},
                 {"ugc_match_ControllerBindings", 11},
                 {"buffer_text", 13},
                 {"asset_timeline", 8},
                 {"pi", 3.1415927410125732}};
    // The comparison is exact. That suits pi too, whose expected digits are those of the float
    // nearest to pi widened to double, not of the double constant.
    for (const auto& c : cases) EXPECT_EQ(Value(c.name), c.value) << c.name;
    // Registered only with the newer model.
    EXPECT_EQ(Constant_Find("ev_pre_create"), nullptr);
    EXPECT_EQ(Constant_Find("cr_size_we_missing"), nullptr);
}

TEST_F(Constants, NewerModelChangesTheSet) {
    // Registration only appends, so without emptying the table first os_psp from SetUp would still
    // be found.
    Constant_FreeAll();
    Runner_RegisterConstants(true, false);
    EXPECT_EQ(Constant_Find("os_psp"), nullptr);
    EXPECT_EQ(Value("ev_global_gesture_rotate_end"), 76);
    EXPECT_EQ(Value("kbv_autocapitalize_characters"), 3);
}

TEST_F(Constants, LookupCaseAndHiding) {
    EXPECT_EQ(Value("C_RED"), 255);
    // The same spelling that the case-insensitive lookup has just matched must miss here.
    EXPECT_EQ(Constant_FindExact("C_RED"), nullptr);
    ASSERT_TRUE(Constant_Define("c_red", "17"));
    // The later entry hides the built-in for both lookups; its value is 0 whatever the text.
    EXPECT_EQ(Value("c_red"), 0);
    // The built-in c_red still sits earlier in the table with 255; the backward search reaches the
    // new entry first.
    EXPECT_EQ(Constant_FindExact("c_red")->real, 0);
}

TEST_F(Constants, DefinitionsTrimAndValidate) {
    EXPECT_TRUE(Constant_Define("  spaced\t", "1"));
    EXPECT_NE(Constant_FindExact("spaced"), nullptr);
    EXPECT_TRUE(m_console.text.empty());

    // The second name is trimmed to 1abc and refused for its leading digit, so the third is not
    // reached while the first stays defined.
    const char* names[] = {"first_ok", " 1abc ", "never"};
    EXPECT_FALSE(Code_Constant_Prepare(names, nullptr, 3));
    // The message shows the trimmed name; the two spaces after it belong to the format text.
    EXPECT_EQ(m_console.text, "Constant name 1abc  is not valid.\n");
    EXPECT_NE(Constant_FindExact("first_ok"), nullptr);
    EXPECT_EQ(Constant_FindExact("never"), nullptr);

    // The third name ends in the two UTF-8 bytes of an accented letter, neither of which is an
    // ASCII letter or digit.
    for (const char* bad : {"", "a-b", "caf\xc3\xa9", "9lives"}) EXPECT_FALSE(Constant_IsValidName(bad)) << bad;
    for (const char* good : {"_", "a9", "Z_z"}) EXPECT_TRUE(Constant_IsValidName(good)) << good;
}

TEST(StringTrimCopy, DropsBlanksAndHighBytes) {
    char* out = nullptr;
    // As signed bytes, 0xFF is -1 and 0xC3 is -61, so both are dropped along with the spaces and
    // the 0x01.
    String_TrimCopy(&out, " \x01\xffname\xc3 ");
    EXPECT_STREQ(out, "name");
    String_TrimCopy(&out, "   ");
    EXPECT_STREQ(out, "");
    // Passing null also frees the empty string left by the call before, so the test ends owning
    // nothing.
    String_TrimCopy(&out, nullptr);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
