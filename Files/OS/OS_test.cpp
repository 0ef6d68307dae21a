/*
 * Tests the locale, machine and URL queries, and the launching of a browser. The first groups call
 * the functions directly and compare the results with tables or fixed layouts. The launching tests
 * put a small script named "xdg-open" first on the search path; it writes down its arguments, and
 * the test reads them back from a file. As the script runs in a process of its own, the fixture
 * has to wait for that file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/File/LoadSave.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/OS/OS_Info.h"
#include "Files/OS/OS_Url.h"
#include "Files/Runner/ModuleReset.h"
#include "host/os/Os.h"
#include "tests/support/ScopedEnvironment.h"
#include "Files/OS/OS_Module.h"

namespace {

namespace fs = std::filesystem;

TEST(OsLocale, LanguageAndRegionComeFromTheUsersLocale) {
    // Both variables take precedence over LANG, so a value from the user's own environment would
    // hide the cases below.
    ScopedEnvironment all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
    struct Case {
        const char* lang;
        const char* language;
        const char* region;
    };
    // The cases cover a territory with an unknown language, a language without a territory, a
    // three-letter code, a modifier and an empty name. Language and region fall back to "--"
    // independently of each other.
    for (const Case& c : {Case{"da_DK.UTF-8", "da", "DK"}, Case{"C", "--", "--"}, Case{"POSIX", "--", "--"},
                          Case{"fil_PH", "fil", "PH"}, Case{"xx_YY.UTF-8", "--", "YY"}, Case{"de", "de", "--"},
                          Case{"sr_RS@latin", "--", "RS"}, Case{"", "--", "--"}}) {
        ScopedEnvironment lang("LANG", c.lang);
        EXPECT_STREQ(OS_GetLanguage(), c.language) << c.lang;
        EXPECT_EQ(OS_GetRegion(), c.region) << c.lang;
    }
    ScopedEnvironment lang("LANG", "en_GB.UTF-8");
    // Each variable set from here on outranks the one before it, while the lower ones stay set;
    // the answer thus shows the precedence and not merely which variable exists.
    ScopedEnvironment first("LC_MESSAGES", "fr_CA.UTF-8");
    EXPECT_STREQ(OS_GetLanguage(), "fr") << "LC_MESSAGES comes before LANG";
    ScopedEnvironment over("LC_ALL", "pt_BR.UTF-8");
    EXPECT_STREQ(OS_GetLanguage(), "pt") << "LC_ALL comes first";
    EXPECT_EQ(OS_GetRegion(), "BR");
}

TEST(OsMachine, TheMachineIdIsAGuidOfTheGameNotTheSystemsId) {
    const std::string a = OS_MachineGuid("0123456789abcdef0123456789abcdef", "game one");
    const std::string b = OS_MachineGuid("0123456789abcdef0123456789abcdef", "game two");
    EXPECT_NE(a, b);
    // The same id and name must give the same result again, or a game could not recognise a
    // machine between runs.
    EXPECT_EQ(a, OS_MachineGuid("0123456789abcdef0123456789abcdef", "game one"));
    ASSERT_EQ(a.size(), 36u);
    for (size_t i = 0; i < a.size(); ++i) {
        // The hyphens follow from the groups 8-4-4-4-12: 8, then 8 + 1 + 4 = 13, then 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(a[i], '-') << a;
        else
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(a[i])) && !std::isupper(a[i])) << a;
    }
    std::ifstream system("/etc/machine-id");
    std::string raw;
    // This part runs only where the system's id can be read. It looks for the first eight digits
    // of the raw id anywhere in the result.
    if (system && std::getline(system, raw) && !raw.empty()) {
        const std::string id = OS_GetMachineId();
        EXPECT_EQ(id.size(), 36u);
        EXPECT_EQ(id.find(raw.substr(0, 8)), std::string::npos) << "the system's id shows through";
    }
}

TEST(OsMachine, TheVersionIsTheKernelsMajorAndMinor) {
    const double version = OS_GetVersion();
    // This also rules out the -1 that stands for an unreadable release.
    ASSERT_GT(version, 65536.0);
    // The cast drops any fraction, so equality shows that the version is a whole number.
    EXPECT_EQ(version, static_cast<double>(static_cast<int64_t>(version)));
    EXPECT_EQ(OS_GetCpuDetails(), 0);
    EXPECT_EQ(OS_GetDevice(), -1);
}

TEST(OsUrl, SlashesAreTidiedBeforeTheUrlIsChecked) {
    struct Case {
        const char* typed;
        const char* opened;
        bool allowed;
    };
    for (const Case& c :
         {Case{"http:\\\\example.org\\\\a//b", "http://example.org/a/b", true},
          Case{"https:///example.org//x", "https://example.org/x", true}, Case{"//example.org", "/example.org", false},
          Case{"HTTPS://Example.org", "HTTPS://Example.org", true},
          Case{"mailto:someone@example.org", "mailto:someone@example.org", true},
          Case{"file:///etc/passwd", "file://etc/passwd", false},
          Case{"javascript:alert(1)", "javascript:alert(1)", false},
          Case{"http://example.org/\na", "http://example.org/\na", false},
          Case{"http://example.org/\x7f", "http://example.org/\x7f", false}, Case{"-http://x", "-http://x", false}}) {
        EXPECT_EQ(OS_NormaliseUrl(c.typed), c.opened) << c.typed;
        EXPECT_EQ(OS_UrlIsAllowed(OS_NormaliseUrl(c.typed)), c.allowed) << c.typed;
    }
}

// A recording "xdg-open" first on the search path writes its arguments, one a line, after the
// count.
class OpeningUrls : public ObjectWorld {
protected:
    void SetUp() override {
        Runner_ResetAll();
        ObjectWorld::SetUp();
        // The process id in the name keeps test runs going on at the same time out of each other's
        // directory.
        m_dir = fs::temp_directory_path() / ("os_url_test_" + std::to_string(HostOs_ProcessId()));
        fs::create_directories(m_dir);
        const fs::path script = m_dir / "xdg-open";
        // The script writes to a ".part" file and renames it when done, so that the record, once
        // it exists, is complete.
        std::ofstream(script)
            << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$RECORD.part\"\n"
               "mv \"$RECORD.part\" \"$RECORD\"\n";
        fs::permissions(script, fs::perms::owner_all);
        m_record = m_dir / "record.txt";
        // The old search path stays behind the test's directory, because the script itself still
        // needs to find mv.
        m_path = std::make_unique<ScopedEnvironment>("PATH", (m_dir.string() + ":" + std::getenv("PATH")).c_str());
        // The script learns from this variable where to write, as its arguments are what is being
        // recorded.
        m_recordVariable = std::make_unique<ScopedEnvironment>("RECORD", m_record.c_str());
    }
    void TearDown() override {
        m_path.reset();
        m_recordVariable.reset();
        OS_Reset();
        fs::remove_all(m_dir);
        ObjectWorld::TearDown();
    }
    // What the recording browser was given, once it has written it.
    std::string Recorded() {
        // OpenURL returns without waiting for the browser. The wait ends as soon as the record
        // appears; after 60 seconds without one the text is empty and the comparison fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(m_record) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ifstream file(m_record);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path m_dir, m_record;
    std::unique_ptr<ScopedEnvironment> m_path, m_recordVariable;
};

TEST_F(OpeningUrls, TheBrowserGetsTheTidiedUrlAsItsOneArgument) {
    // The address holds a space, quotes and shell operators. The count of 1 in the record shows
    // that it arrived as a single argument, with only its slashes changed.
    EXPECT_EQ(OpenURL("http:\\\\example.org\\\\a b//c;$(touch x)\"&|"), 0);
    EXPECT_EQ(Recorded(), "1\nhttp://example.org/a b/c;$(touch x)\"&|\n");
    EXPECT_FALSE(fs::exists(m_dir / "x"));
    EXPECT_EQ(console.text.find("Could not launch openUrl"), std::string::npos);
}

TEST_F(OpeningUrls, OtherSchemesAndControlCharactersAreRefused) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "http://example.org/\x01"}) {
        // Emptied for each address, so that a message left by the one before cannot satisfy the
        // check.
        console.text.clear();
        EXPECT_EQ(OpenURL(url), 1) << url;
        EXPECT_NE(console.text.find("Could not launch openUrl"), std::string::npos) << url;
    }
    EXPECT_FALSE(fs::exists(m_record)) << "no browser was started";
}

TEST_F(OpeningUrls, AMissingBrowserIsReportedAsAFailure) {
    // The search path is cut down to the test's directory and the script then deleted, so that an
    // "xdg-open" installed on the machine is not found instead.
    ScopedEnvironment empty("PATH", m_dir.c_str());
    fs::remove(m_dir / "xdg-open");
    EXPECT_EQ(OpenURL("https://example.org"), 1);
    EXPECT_NE(console.text.find("Could not launch openUrl"), std::string::npos);
}

}  // namespace
