// test-label: platform
// Native library calls against the project's test library: definitions load it from the game's
// folder only, calls convert script values both ways, and the "RegisterCallbacks" hand-over lets
// the library post an asynchronous event that the next drain delivers.

#include "Files/Extension/Support_DLLM.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/File/LoadSave.h"
#include "Files/Function/Function_External.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Object/ObjectTestWorld.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/ModuleReset.h"
#include "host/os/Os.h"
#include "tests/support/BuiltinCall.h"
#include "tests/support/TestExtension.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

ScriptValue R(double value) { return ScriptValue::Real(value); }
ScriptValue S(const char* text) {
    ScriptValue value;
    ScriptValue_SetString(&value, text);
    return value;
}

// Takes the value by copy and frees it after its text is copied out, so a test can wrap a call's
// result directly. A null text reads as "", while a value of another kind gives "(not a string)"
// and so can't pass for an empty result.
std::string Text(ScriptValue value) {
    const char* text = ScriptValue_GetCString(&value);
    std::string out = value.IsString() ? (text ? text : "") : "(not a string)";
    ScriptValue_Free(&value);
    return out;
}

// Also frees the value it is given. A non-number reads as -12345, which no test here expects, so
// it can't be mistaken for the 0 or -1 that a refused call or definition gives.
double Real(ScriptValue value) {
    const double out = value.IsNumber() ? value.real : -12345;
    ScriptValue_Free(&value);
    return out;
}

// A game folder holding the test library and a save area beside it, the external built-ins
// registered and the release console captured.
class GameFolder {
public:
    // The folder name joins suite, process id and test name, so test processes running side by
    // side don't share files. What an earlier run left under the same name is removed first.
    void SetUp() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() / (std::string("Dll_") + test->test_suite_name() + "_" +
                                             std::to_string(HostOs_ProcessId()) + "_" + test->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "game");
        fs::create_directories(m_dir / "save");
        // Puts the save area inside the temporary folder. With the project name set below, it
        // becomes save/dlltest, where one of the tests plants a library.
        setenv("XDG_DATA_HOME", (m_dir / "save").c_str(), 1);
        LoadSave_SetProjectName("dlltest");
        LoadSave_SetGameDirectory((m_dir / "game").c_str());
        TestExtension_Install(m_dir / "game");
        int32_t index = -1;
        // The table is added when the lookup fails, so a second test in the same process doesn't
        // register the same names twice.
        if (!Function_Find("external_define", &index)) Function_AddTable(External_Builtins);
        // The global console pointer now refers to a member of this fixture, so TearDown must put
        // the saved one back before the fixture is destroyed.
        m_saved = ReleaseConsole;
        ReleaseConsole = &m_release;
        g_LastError.clear();
    }
    void TearDown() {
        ReleaseConsole = m_saved;
        // Runs before the folder is deleted, while the library file that the definitions came from
        // still exists.
        DLL_Reset();
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    CapturedConsole m_release;
    tagIConsole* m_saved = nullptr;
};

class ExternalCalls : public ::testing::Test, protected GameFolder {
protected:
    // The reset comes first, so the project name, folder and console that GameFolder sets are
    // applied to fresh state and not wiped by it.
    void SetUp() override {
        Runner_ResetAll();
        GameFolder::SetUp();
    }
    void TearDown() override { GameFolder::TearDown(); }

    // external_define(dll, symbol, convention, result type, n, types…)
    static double Define(const char* dll, const char* symbol, int resultType, std::vector<int> types) {
        std::vector<ScriptValue> args = {S(dll), S(symbol), R(0), R(resultType), R(static_cast<double>(types.size()))};
        for (int type : types) args.push_back(R(type));
        return Real(CallBuiltin("external_define", args));
    }
    // Puts the id in front of the arguments, the order external_call expects.
    static ScriptValue Call(double id, std::vector<ScriptValue> rest) {
        rest.insert(rest.begin(), R(id));
        return CallBuiltin("external_call", rest);
    }
};

TEST_F(ExternalCalls, RealAndStringResultsRoundTripThroughOneLoadOfTheLibrary) {
    const double add = Define("testext.dll", "testext_add", 0, {0, 0});
    // Type 0 is a real and 1 a string, for parameters and result alike: this one takes a real
    // count and a string, and returns a string.
    const double repeat = Define("testext.dll", "testext_repeat", 1, {0, 1});
    ASSERT_GE(add, 0) << m_release.text;
    ASSERT_GE(repeat, 0);
    EXPECT_EQ(Real(Call(add, {R(2), R(3.5)})), 5.5);
    EXPECT_EQ(Text(Call(repeat, {R(3), S("ab")})), "ababab");
    // The numbered forms: types after the names, the result type last.
    const double numbered = Real(CallBuiltin("external_define2", {S("testext"), S("testext_add"), R(0), R(0), R(0)}));
    ASSERT_GE(numbered, 0);
    EXPECT_EQ(Real(CallBuiltin("external_call2", {R(numbered), R(1), R(2)})), 3);
    // Equal handles show that the three definitions share one load, although two name
    // "testext.dll" and the third just "testext".
    EXPECT_EQ(DLL_Handle(static_cast<int32_t>(add)), DLL_Handle(static_cast<int32_t>(repeat)));
    EXPECT_EQ(DLL_Handle(static_cast<int32_t>(add)), DLL_Handle(static_cast<int32_t>(numbered)));

    // A value of the other kind passes 0.0 or a null text; a wrong count or id makes no call.
    EXPECT_EQ(Real(Call(add, {S("7"), R(2)})), 2);
    // The number 5 is not turned into text: that would have given "55".
    EXPECT_EQ(Text(Call(repeat, {R(2), R(5)})), "");
    EXPECT_EQ(Real(Call(add, {R(1)})), 0);
    EXPECT_EQ(Real(Call(99, {})), 0);
    // An id of -1, which a failed definition returns, gives -1 back, unlike the undefined id 99
    // above, which gives 0.
    EXPECT_EQ(Real(CallBuiltin("external_call", {R(-1)})), -1);

    // The library was loaded with the current folder switched to the game's, and switched back.
    const std::string before = fs::current_path().string();
    const double folder = Real(CallBuiltin("external_define0", {S("testext.dll"), S("testext_load_folder"), R(1)}));
    // The temporary path may run through symbolic links, so the expected folder is made canonical
    // before it is compared with what the library saw while loading.
    EXPECT_EQ(Text(CallBuiltin("external_call0", {R(folder)})), fs::canonical(m_dir / "game").string());
    EXPECT_EQ(fs::current_path().string(), before);
}

TEST_F(ExternalCalls, SixteenRealsMakeTheCallAndSeventeenMakeNone) {
    const double sum = Define("testext.dll", "testext_sum16", 0, std::vector<int>(16, 0));
    ASSERT_GE(sum, 0) << m_release.text;
    std::vector<ScriptValue> args;
    for (int i = 1; i <= 16; ++i) args.push_back(R(i));
    // 1 + 2 + … + 16 = 16 × 17 / 2 = 136, so a lost argument would show in the sum. With a 17th
    // value the count no longer matches the definition, and the result is 0.
    EXPECT_EQ(Real(Call(sum, args)), 136);
    args.push_back(R(17));
    EXPECT_EQ(Real(Call(sum, args)), 0);
}

TEST_F(ExternalCalls, BadDefinitionsAreReportedAndGiveMinusOne) {
    // In turn: the count is missing, the count says 2 but one type follows, five parameters
    // include a string, and the symbol does not exist in a library that does load.
    const struct {
        std::vector<ScriptValue> args;
        const char* message;
    } cases[] = {
        {{S("testext.dll"), S("testext_add"), R(0), R(0)}, "Wrong number of arguments to external_define()"},
        {{S("testext.dll"), S("testext_add"), R(0), R(0), R(2), R(0)},
         "Wrong number of arguments to external_define()"},
        {{S("testext.dll"), S("testext_add"), R(0), R(0), R(5), R(0), R(0), R(1), R(0), R(0)},
         "DLL functions with more than 4 arguments cannot have string arguments"},
        {{S("testext.dll"), S("no_such_symbol"), R(0), R(0), R(0)}, "Error defining an external function."},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a message left by the case before can't satisfy the check.
        g_LastError.clear();
        EXPECT_EQ(Real(CallBuiltin("external_define", c.args)), -1) << c.message;
        EXPECT_THAT(g_LastError, HasSubstr(c.message));
    }
    // The count of 17 matches the seventeen types added below, so the definition gets past the
    // argument count check and fails on the limit of 16.
    std::vector<ScriptValue> seventeen = {S("testext.dll"), S("testext_sum16"), R(0), R(0), R(17)};
    for (int i = 0; i < 17; ++i) seventeen.push_back(R(0));
    g_LastError.clear();
    EXPECT_EQ(Real(CallBuiltin("external_define", seventeen)), -1);
    EXPECT_THAT(g_LastError, HasSubstr("DLL functions can have at most 16 arguments"));

    // The layer below says why on the console.
    const int32_t types[17] = {0, 0, 0, 0, 0, 1};
    // The array also holds a string type at index 5, yet the expected console text has just the
    // limit message for this call: the count is checked before the types.
    EXPECT_EQ(DLL_Define("testext.dll", "testext_sum16", 0, 17, types, false), -1);
    // Six types reach the 1 at index 5, so this definition has more than four parameters and one
    // of them is a string.
    EXPECT_EQ(DLL_Define("testext.dll", "testext_sum16", 0, 6, types, false), -1);
    EXPECT_EQ(m_release.text,
              "ERROR :: DLL_Define :: function testext_sum16 has too many parameters (limit 16) - has 17\n"
              "ERROR :: DLL_Define :: function testext_sum16 has more than 4 parameters and they are not all "
              "numbers\n");
}

// A library is looked for in the game's folder only: never in the save area, where downloads and
// other programs can put files, and never outside through a path.
TEST_F(ExternalCalls, LibrariesLoadOnlyFromTheGamesFolder) {
    // The two copies get names that don't exist in the game folder, so loading either could
    // succeed only from the wrong place.
    TestExtension_Install(m_dir / "save" / "dlltest", "libsaved.so");
    TestExtension_Install(m_dir, "libabove.so");
    const int32_t none[1] = {0};
    const std::string savedCopy = (m_dir / "save" / "dlltest" / "libsaved.so").string();
    // The save-area copy is tried by plain name, relative path and absolute path, and the one
    // above the game folder by a relative path. The last two rows show that the extension's case
    // doesn't matter and that the library's real file name works too.
    const struct {
        const char* name;
        bool loads;
    } cases[] = {
        {"missing.dll", false},
        {"saved.dll", false},
        {"../save/dlltest/libsaved.so", false},
        {savedCopy.c_str(), false},
        {"../above.dll", false},
        {"TESTEXT.DLL", false},  // names are case-sensitive: libTESTEXT.so is not there
        {"testext.DLL", true},
        {"libtestext.so", true},
    };
    for (const auto& c : cases) {
        m_release.text.clear();
        const std::string name = c.name;
        const int32_t id = DLL_Define(name.c_str(), "testext_callbacks", 0, 0, none, false);
        EXPECT_EQ(id >= 0, c.loads) << name;
        // A library that exists outside the game folder is reported exactly like one that is
        // missing. The text was cleared above, so this is the whole output of the one definition.
        if (!c.loads) EXPECT_EQ(m_release.text, "LoadLibraryA failed with error code 2\n") << name;
    }
}

TEST_F(ExternalCalls, ExtSwitchKeepsLoadingAndRegisteringButEveryCallGivesZero) {
    // The switch is on while the three definitions are made and turned off before the last call,
    // so that call shows what the definitions did in the meantime.
    g_CommandLine.extensionTrace = true;
    const double callbacks = Define("testext.dll", "RegisterCallbacks", 0, {});
    const double count = Define("testext.dll", "testext_callbacks", 0, {});
    const double repeat = Define("testext.dll", "testext_repeat", 1, {0, 1});
    ASSERT_GE(callbacks, 0) << m_release.text;
    EXPECT_NE(DLL_Handle(static_cast<int32_t>(callbacks)), nullptr);
    EXPECT_EQ(Real(Call(count, {})), 0);
    // Had the call returned a string, even an empty one, Real would give -12345 here.
    EXPECT_EQ(Real(Call(repeat, {R(2), S("x")})), 0) << "a real 0 even for a string function";
    g_CommandLine.extensionTrace = false;
    EXPECT_EQ(Real(Call(count, {})), 4) << "RegisterCallbacks was called at its definition";
}

TEST_F(ExternalCalls, AFreedLibraryGivesZeroUntilDefinedAgain) {
    const double add = Define("testext.dll", "testext_add", 0, {0, 0});
    ASSERT_GE(add, 0);
    CallBuiltin("external_free", {S("testext.dll")});
    EXPECT_EQ(Real(Call(add, {R(1), R(1)})), 2) << "only the resolved path frees";
    // Freeing by the name used in the definition left the function working; the path from
    // DLL_ResolvePath is what identifies the loaded library.
    CallBuiltin("external_free", {S(DLL_ResolvePath("testext.dll").c_str())});
    EXPECT_EQ(Real(Call(add, {R(1), R(1)})), 0);
    const double again = Define("testext.dll", "testext_add", 0, {0, 0});
    EXPECT_EQ(Real(Call(again, {R(1), R(1)})), 2);
    // Defining the function again doesn't revive the old id. Scripts must go on with the id that
    // the new definition returned.
    EXPECT_EQ(Real(Call(add, {R(1), R(1)})), 0);
}

// The library keeps the runtime's entry points and posts through them from its own call; the event
// arrives in the next drain with the map it built.
class LibraryEvents : public ObjectWorld, protected GameFolder {
protected:
    // The object world is set up before the game folder, and TearDown undoes them in reverse after
    // clearing the async state, so no pending event outlives the world it would run in.
    void SetUp() override {
        Runner_ResetAll();
        ObjectWorld::SetUp();
        GameFolder::SetUp();
    }
    void TearDown() override {
        Async_Reset();
        GameFolder::TearDown();
        ObjectWorld::TearDown();
    }
};

// Renders one entry of a map as text. A missing map and a missing key give different words, so a
// failed comparison shows which it was; numbers are cut to whole ones, so 42.0 reads "42".
std::string MapText(int32_t map, const char* key) {
    CDS_Map* found = DsMap_Find(map);
    if (!found) return "(no map)";
    ScriptValue name;
    ScriptValue_SetString(&name, key);
    DsMapEntry* entry = found->FindEntry(name);
    ScriptValue_Free(&name);
    if (!entry) return "(no key)";
    if (entry->value.IsNumber()) return std::to_string(static_cast<int>(entry->value.real));
    return ScriptValue_GetCString(&entry->value);
}

TEST_F(LibraryEvents, RegisterCallbacksGetsFourEntryPointsAndItsEventArrivesInTheNextDrain) {
    CObject* object = Declare(0, "obj_listener");
    object->AddEvent(EVENT_OTHER, kAsyncSystem, 0);
    Complete();
    Place(0);
    std::vector<std::string> seen;
    // Joins the three entries into one string for each run of the event, so a single comparison
    // checks both the contents and how often the body ran.
    BodyOf(0) = [&](CInstance*, CInstance*) {
        const int32_t map = Async_CurrentMap();
        seen.push_back(MapText(map, "text") + "/" + MapText(map, "value") + "/" + MapText(map, "source"));
    };

    // The first two definitions take 0 parameters and read nothing from this array; testext_post
    // takes both entries, a real and a string.
    const int32_t none[2] = {0, 1};
    // Must come before the post, because the library posts through the entry points it receives
    // here.
    ASSERT_GE(DLL_Define("testext.dll", "RegisterCallbacks", 0, 0, none, false), 0) << m_release.text;
    const int32_t count = DLL_Define("testext.dll", "testext_callbacks", 0, 0, none, false);
    const int32_t post = DLL_Define("testext.dll", "testext_post", 0, 2, none, false);
    ASSERT_GE(post, 0);
    ScriptValue result;
    DLL_Call(count, 0, nullptr, &result);
    EXPECT_EQ(result.real, 4);

    ScriptValue args[2] = {R(kAsyncSystem), S("hello")};
    DLL_Call(post, 2, args, &result);
    // The test's string is freed before the drain, so the "hello" seen by the event has to come
    // from the map's own copy.
    ScriptValue_Free(&args[1]);
    EXPECT_GE(result.real, 0) << "the map index";
    EXPECT_TRUE(seen.empty()) << "nothing runs before the drain";
    Async_ProcessRequests();
    EXPECT_EQ(seen, (std::vector<std::string>{"hello/42/testext"}));
    // A second drain adds nothing: the event was used up by the first.
    Async_ProcessRequests();
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
