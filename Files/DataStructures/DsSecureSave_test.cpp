// Secure map saves: the saved form, loading on the same and on another machine, refused files and
// buffers, and the buffer forms of the built-ins.
#include "Files/DataStructures/DsSecureSave.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "Files/File/IBuffer.h"
#include "Files/DataStructures/DsBuiltinTesting.h"
#include "Files/DataStructures/DsJson.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/File/testing/SandboxFixture.h"
#include "Files/Runner/Functions.h"
#include "Files/Support/Support_Base64.h"
#include "Platform/MemoryManager.h"

namespace {

using B = DsBuiltinTest;

// The buffer behind index 0; any other index names none. A test creates it and TearDown deletes
// it.
IBuffer* s_buffer = nullptr;
IBuffer* LookupTestBuffer(int32_t index) { return index == 0 ? s_buffer : nullptr; }

class SecureSaveTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        g_Headless = true;
        Ds_FreeAll();
        Function_FreeAll();
        Function_RegisterGroup("DS..", false);
        // A fixed id makes the stamps independent of the machine the tests run on.
        DsSecure_SetMachineIdOverride("machine-A-0123456789");
        DsSecure_SetBufferLookup(LookupTestBuffer);
    }
    void TearDown() override {
        // The lookup goes first, so it can no longer hand out the buffer that is deleted next.
        DsSecure_SetBufferLookup(nullptr);
        DsSecure_SetMachineIdOverride(nullptr);
        delete s_buffer;
        s_buffer = nullptr;
        Ds_FreeAll();
        Function_FreeAll();
        SandboxTest::TearDown();
    }

    // A map {"a": 1, "k": [x, 0.1234567]}.
    double SampleMap() {
        const double list = B::CallReal("ds_list_create");
        B::Call("ds_list_add", {B::N(list), B::S("x"), B::N(0.1234567)});
        const double map = B::CallReal("ds_map_create");
        B::Call("ds_map_add", {B::N(map), B::S("a"), B::N(1)});
        // Adds the list as a marked list and not as a bare number, so the JSON holds its contents
        // instead of its index.
        B::Call("ds_map_add_list", {B::N(map), B::S("k"), B::N(list)});
        return map;
    }
    // The map must exist, as the found pointer is used unchecked; a missing name gives null. The
    // result points into the map's entry and lasts no longer than that.
    static const ScriptValue* Member(double map, const char* name) {
        ScriptValue key;
        ScriptValue_InitString(&key, name);
        const DsMapEntry* entry = DsMap_Find(static_cast<int32_t>(map))->FindEntry(key);
        ScriptValue_Free(&key);
        return entry ? &entry->value : nullptr;
    }
    double Save(double map, const char* name) { return B::CallReal("ds_map_secure_save", {B::N(map), B::S(name)}); }
    double Load(const char* name) { return B::CallReal("ds_map_secure_load", {B::S(name)}); }
};

TEST_F(SecureSaveTest, ReloadsOnTheSameMachineAsNewStructures) {
    const double map = SampleMap();
    EXPECT_EQ(Save(map, "saves/progress.dat"), 0);
    const double loaded = Load("saves/progress.dat");
    ASSERT_GE(loaded, 0);
    // The first map is still alive, so a separate index shows that the load built a new one.
    EXPECT_NE(loaded, map);
    EXPECT_EQ(Member(loaded, "a")->real, 1);
    const ScriptValue* k = Member(loaded, "k");
    // The list mark tells this number apart from a plain one: it is the index of a list made by
    // the load.
    ASSERT_EQ(k->kind, VALUE_REAL | KIND_MARK_LIST);
    const CDS_List* list = DsList_Find(static_cast<int32_t>(k->real));
    EXPECT_EQ(TextOf(const_cast<CDS_List*>(list)->Get(0)), "x");
    EXPECT_EQ(const_cast<CDS_List*>(list)->Get(1)->real, 0.123457);  // six decimals in the JSON
}

TEST_F(SecureSaveTest, TheFileIsTheStampThenBase64OfTheJsonAndItsZero) {
    const double map = SampleMap();
    char* json = nullptr;
    ASSERT_TRUE(DsMap_ToJsonText(static_cast<int32_t>(map), &json));
    const std::string expectedJson = json;
    Mem_Free(json);
    Save(map, "s.dat");
    const std::string file = ReadFile(SaveDir() + "s.dat");

    // Each group of up to 3 bytes becomes 4 characters; the 1 is the saved zero and the 2 rounds
    // up. JSON of 10 characters gives 11 bytes, 4 groups and 16 characters, so a file of 96.
    ASSERT_EQ(file.size(), 80 + 4 * ((expectedJson.size() + 1 + 2) / 3));
    for (size_t i = 0; i < 80; ++i) {
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(file[i])) || (file[i] >= 'a' && file[i] <= 'f')) << i;
    }
    std::vector<uint8_t> decoded(Base64_DecodedSize(file.c_str() + 80));
    const size_t n = Base64_Decode(file.c_str() + 80, decoded.size(), decoded.data(), false);
    ASSERT_EQ(n, expectedJson.size() + 1);
    // The last byte is the saved zero, left out here and checked on its own below.
    EXPECT_EQ(std::string(decoded.begin(), decoded.end() - 1), expectedJson);
    EXPECT_EQ(decoded.back(), 0);

    // The machine id never appears in the file.
    EXPECT_EQ(file.find(DsSecure_MachineId()), std::string::npos);
}

TEST_F(SecureSaveTest, AnotherMachineCannotLoadTheSave) {
    Save(SampleMap(), "s.dat");
    DsSecure_SetMachineIdOverride("machine-B-0123456789");
    EXPECT_EQ(Load("s.dat"), -1);
    // Going back to the first id shows that the file itself was intact and that only the stamp
    // caused the refusal.
    DsSecure_SetMachineIdOverride("machine-A-0123456789");
    EXPECT_GE(Load("s.dat"), 0);
}

TEST_F(SecureSaveTest, TheStampIsFixedPerMachineAndDiffersBetweenMachines) {
    char* a1 = DsSecure_MachineStamp();
    char* a2 = DsSecure_MachineStamp();
    DsSecure_SetMachineIdOverride("machine-B-0123456789");
    char* b = DsSecure_MachineStamp();
    EXPECT_EQ(std::strlen(a1), DS_SECURE_STAMP_LENGTH);
    EXPECT_STREQ(a1, a2);
    EXPECT_STRNE(a1, b);
    // The second id is still in force, so its stamp passes and the first machine's fails.
    EXPECT_TRUE(DsSecure_CheckStamp(b));
    EXPECT_FALSE(DsSecure_CheckStamp(a1));
    Mem_Free(a1);
    Mem_Free(a2);
    Mem_Free(b);
}

// Each case is refused at a different step: 79 characters fail the length test, a changed first
// digit fails the comparison, and the rest pass the stamp but give no JSON object to build a map
// from.
TEST_F(SecureSaveTest, RefusedFilesLoadAsMinusOne) {
    char* stamp = DsSecure_MachineStamp();
    const std::string ownStamp = stamp;
    Mem_Free(stamp);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"shorter than the stamp", ownStamp.substr(0, 79)},
        {"the stamp alone", ownStamp},
        {"a damaged stamp", (ownStamp[0] == '0' ? "1" : "0") + ownStamp.substr(1) + "eyB9AA=="},
        {"base64 of text that is not JSON", ownStamp + "bm90IGpzb24A"},
        {"base64 of a JSON array", ownStamp + "WyAxIF0A"},
    };
    for (const Case& c : cases) {
        WriteFile(SaveDir() + "bad.dat", c.bytes);
        EXPECT_EQ(Load("bad.dat"), -1) << c.what;
    }
    EXPECT_EQ(Load("missing.dat"), -1);
    // Uses the same Base64 as the damaged case, so the stamp's first digit is the only difference
    // between refusal and success.
    WriteFile(SaveDir() + "good.dat", ownStamp + "eyB9AA==");  // the same form, undamaged
    EXPECT_GE(Load("good.dat"), 0);
}

TEST_F(SecureSaveTest, AMissingMapSavesTheEmptyObject) {
    // SetUp freed all structures, so index 42 names no map; the save still reports success.
    EXPECT_EQ(Save(42, "empty.dat"), 0);
    const double loaded = Load("empty.dat");
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(DsMap_Find(static_cast<int32_t>(loaded))->Size(), 0);
}

TEST_F(SecureSaveTest, BufferFormsWriteAtThePositionAndReadFromIt) {
    // Starts at 16 bytes, less than the stamp alone, so the write has to make it grow.
    s_buffer = new Buffer_Standard(16, eBuffer_Grow, 1);
    // Position 4 instead of 0 shows that both directions work from the current position; the
    // second seek returns to where the saved form starts.
    s_buffer->Seek(eBuffer_SeekStart, 4);
    EXPECT_EQ(B::CallReal("ds_map_secure_save_buffer", {B::N(SampleMap()), B::N(0)}), 0);
    s_buffer->Seek(eBuffer_SeekStart, 4);
    const double loaded = B::CallReal("ds_map_secure_load_buffer", {B::N(0)});
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(Member(loaded, "a")->real, 1);

    EXPECT_EQ(B::CallReal("ds_map_secure_load_buffer", {B::N(3)}), -1);  // no such buffer
    s_buffer->Seek(eBuffer_SeekStart, s_buffer->m_Size - 10);            // fewer bytes than a stamp
    // The buffer as a whole is longer than a stamp by now, so this refusal comes from the short
    // read and not from the size test.
    EXPECT_EQ(B::CallReal("ds_map_secure_load_buffer", {B::N(0)}), -1);
}

TEST_F(SecureSaveTest, SavingIntoAMissingBufferIsFatal) {
    OutputConsole = previousOutput;  // the fatal report must reach standard output
    // Map 0 need not exist, because the buffer is looked up before the map is encoded.
    EXPECT_FATAL(B::Call("ds_map_secure_save_buffer", {B::N(0), B::N(5)}), "Illegal Buffer Index 5");
}

}  // namespace
