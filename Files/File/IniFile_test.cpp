/*
 * Checks ini storage at two levels: the IniFile class by itself on texts in memory, and the Ini_
 * functions, which work on one current file inside a sandbox on disk. The disk tests follow one
 * path: open a name, change keys in memory, close, then compare the returned text or the bytes in
 * the save folder. Expected texts are spelled out in full, so the newest-first order, the double
 * quotes and the CR LF line ends are all part of what is checked.
 */
#include "Files/File/IniFile.h"

#include "Files/File/Ini.h"
#include "Files/File/testing/SandboxFixture.h"

namespace {

IniFile Parsed(const char* text) {
    IniFile ini;
    ini.SetText(text);
    return ini;
}

}  // namespace

// hp is written first and name second, and new keys go in front, so name leads in the text. A real
// is stored with six decimals, 3 becoming "3.000000", while a string keeps its own spelling. The
// quotes are what let "a b;#" keep its comment characters.
TEST_F(SandboxTest, IniWriteGivesExactText) {
    Ini_OpenFile("save0.ini");
    Ini_WriteReal("player", "hp", 3);
    Ini_WriteString("player", "name", "a b;#");
    EXPECT_EQ(Ini_Close(), "[player]\r\nname=\"a b;#\"\r\nhp=\"3.000000\"\r\n");

    Ini_OpenFile("exact.ini");
    Ini_WriteString("player", "hp", "3");
    Ini_Close();
    EXPECT_EQ(ReadFile(SaveDir() + "exact.ini"), "[player]\r\nhp=\"3\"\r\n");

    Ini_OpenFile("exact.ini");
    EXPECT_EQ(Ini_ReadReal("player", "hp", -1), 3);
    EXPECT_EQ(Ini_Close(), "[player]\r\nhp=\"3\"\r\n");  // unchanged: not rewritten
}

// Each new section and key goes in front of those before it: A then B comes out as B then A, and x
// then y as y then x.
TEST(IniFile, RoundTripReversesOrder) {
    IniFile ini = Parsed("[A]\nx=1\ny=2\n[B]\nx=3\ny=4\n");
    EXPECT_EQ(ini.Text(), "[B]\r\ny=\"4\"\r\nx=\"3\"\r\n[A]\r\ny=\"2\"\r\nx=\"1\"\r\n");
}

TEST(IniFile, ParsingValuesAndComments) {
    struct Case {
        const char* text;
        const char* key;
        const char* expected;  // null: no such key
    };
    // An unquoted value ends at a comment sign and loses the blanks around it; a quoted one keeps
    // both and drops what follows the closing quote. Nothing after "=" makes no key at all, while
    // "" makes a key with an empty value. A quote left open ends with its line, so the next key is
    // still found.
    const Case cases[] = {
        {"[s]\r\nkey = value ; note\r\n", "key", "value"},
        {"[s]\nkey=\" spaced ; # \"\n", "key", " spaced ; # "},
        {"[s]\nkey='single'  trailing\n", "key", "single"},
        {"[s]\nkey=\nnext=1\n", "key", nullptr},
        {"[s]\nkey=\nnext=1\n", "next", "1"},
        {"[s]\nkey=; only a note\n", "key", nullptr},
        {"[s]\nkey=\"\"\n", "key", ""},
        {"[s]\n; comment\nkey=v\n", "key", "v"},
        {"# before\n[s]\n\tkey\t=\tv\t\n", "key", "v"},
        {"\xEF\xBB\xBF[s]\nkey=bom\n", "key", "bom"},
        {"[s]\nkey=\"open quote\nnext=2\n", "key", "open quote"},
        {"[s]\nkey=\"open quote\nnext=2\n", "next", "2"},
    };
    for (const Case& c : cases) {
        IniFile ini = Parsed(c.text);
        IniKey* key = ini.FindKey("s", c.key);
        if (!c.expected) {
            EXPECT_EQ(key, nullptr) << c.text;
        } else {
            ASSERT_NE(key, nullptr) << c.text;
            EXPECT_EQ(key->value, c.expected) << c.text;
        }
    }
    IniFile names = Parsed("[Player]\nhp=1\n");
    EXPECT_NE(names.FindSection("Player"), nullptr);
    EXPECT_EQ(names.FindSection("player"), nullptr);
    // A header without its "]" opens no section, and keys outside a section are dropped. In the
    // third text only "[s]" counts.
    EXPECT_EQ(Parsed("[broken\nx=1").Sections().size(), 0u);
    EXPECT_EQ(Parsed("no sections at all").Sections().size(), 0u);
    EXPECT_EQ(Parsed("[s]\nx=1\n[t\ny=2").Sections().size(), 1u);
    // The number is taken from the leading digits: "42abc" gives 42, not the fallback 7.
    EXPECT_EQ(Parsed("[s]\nn=42abc\n").ReadInt("s", "n", 7), 42);
}

TEST_F(SandboxTest, IniReadsFallBackAndDeletesTrackChanges) {
    WriteFile(game + "/settings.ini", "[audio]\nvolume=abc\nmusic=0.25\n");
    Ini_OpenFile("settings.ini");
    // The fallback is for a missing key only: "abc" is there, so the result is 0 and not 5.
    EXPECT_EQ(Ini_ReadReal("audio", "volume", 5), 0);  // present but not a number
    EXPECT_EQ(Ini_ReadReal("audio", "music", 5), 0.25);
    EXPECT_EQ(Ini_ReadReal("audio", "missing", 5), 5);
    EXPECT_EQ(Ini_ReadString("audio", "missing", "dflt"), "dflt");
    EXPECT_EQ(Ini_KeyExists("audio", "music"), true);
    EXPECT_EQ(Ini_SectionExists("video"), false);

    Ini_OpenFile("");  // keeps the current file
    EXPECT_EQ(Ini_SectionExists("audio"), true);
    // Deleting a key that does not exist must leave the changed flag alone, or closing would write
    // a file nobody altered.
    Ini_KeyDelete("audio", "nothing");
    EXPECT_FALSE(Ini_Current()->Changed());
    Ini_KeyDelete("audio", "volume");
    EXPECT_TRUE(Ini_Current()->Changed());
    Ini_Close();
    // The file was read from the game folder, but the changed copy lands in the save folder.
    EXPECT_EQ(ReadFile(SaveDir() + "settings.ini"), "[audio]\r\nmusic=\"0.25\"\r\n");
}

TEST_F(SandboxTest, IniSystemCommandFlushesAtOnce) {
    Ini_OpenFile("flush.ini");
    Ini_WriteString("s", "k", "v");
    Ini_WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW");
    // Checked before Ini_Close, so only the command can have put the file on disk.
    EXPECT_EQ(ReadFile(SaveDir() + "flush.ini"), "[s]\r\nk=\"v\"\r\n");
    EXPECT_EQ(Ini_SectionExists("SYSTEM_COMMAND"), false);
    Ini_Close();

    Ini_OpenFromString("[m]\nk=1\n");
    Ini_WriteString("m", "k", "2");
    EXPECT_EQ(Ini_Close(), "[m]\r\nk=\"2\"\r\n");  // an unnamed file is never written
}

TEST_F(SandboxTest, IniWithoutCurrentFileReports) {
    // The first close drops whatever file may be current, so the second one runs without any and
    // returns an empty text.
    Ini_Close();
    EXPECT_EQ(Ini_Close(), "");
    EXPECT_EQ(Ini_ReadReal("s", "k", 9), 9);
    // Without a current file a string read gives no value at all, not the fallback "d", unlike the
    // real read above, which returns its 9.
    EXPECT_EQ(Ini_ReadString("s", "k", "d"), std::nullopt);
    EXPECT_EQ(Count("Trying to read from undefined INI file"), 2u);
    Ini_WriteReal("s", "k", 1);
    EXPECT_EQ(Count("Trying to write to undefined INI file"), 1u);
    Ini_SectionDelete("s");
    EXPECT_EQ(Count("Trying to change undefined INI file"), 1u);
}

// A value with a line break cannot be written so that it reads back: it is refused with a line,
// its key keeps its old value, and the keys written beside it read back whole.
TEST_F(SandboxTest, IniRefusesALineBreakInAValueAndKeepsTheKeysBesideIt) {
    WriteFile(SaveDir() + "breaks.ini", "[s]\r\nk7=\"old\"\r\n");
    Ini_OpenFile("breaks.ini");
    // k7 has an LF and k9 a CR, which makes the two refusals counted below. k7 keeps "old" from
    // the file, while k9 had no earlier value and so stays absent.
    const char* written[][2] = {{"k6", "u6"}, {"k7", "x\ny"}, {"k8", "h8"}, {"k9", "cr\rx"}, {"k10", "t10"}};
    for (const auto& pair : written) Ini_WriteString("s", pair[0], pair[1]);
    EXPECT_EQ(Ini_ReadString("s", "k7", "none"), "old");
    Ini_Close();
    EXPECT_EQ(Count("holds a line break"), 2u);

    Ini_OpenFile("breaks.ini");
    EXPECT_EQ(Ini_ReadString("s", "k6", "lost"), "u6");
    EXPECT_EQ(Ini_ReadString("s", "k7", "lost"), "old");
    EXPECT_EQ(Ini_ReadString("s", "k8", "lost"), "h8");
    EXPECT_EQ(Ini_KeyExists("s", "k9"), false);
    EXPECT_EQ(Ini_ReadString("s", "k10", "lost"), "t10");
    // Refused writes alone leave the file as it is: it is not even written again.
    Ini_WriteString("s", "k6", "line\r\nbreak");
    EXPECT_FALSE(Ini_Current()->Changed());
    Ini_Close();
    EXPECT_EQ(ReadFile(SaveDir() + "breaks.ini"), "[s]\r\nk10=\"t10\"\r\nk8=\"h8\"\r\nk6=\"u6\"\r\nk7=\"old\"\r\n");
}
