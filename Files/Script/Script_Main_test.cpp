/*
 * Tests the script table through its loader, its lookups, its built-ins and direct runs. Chunk
 * tests build a small data block by hand and load it, while run tests add a script, prepare the
 * table and let a counting function record what reached it. The fixture installs a link record
 * with that one function before a test and empties the tables afterwards. Preparation has to come
 * after the script is added and before it is run, because it binds the script to its function.
 */
#include "Files/Script/Script_Main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/GameLink.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Runner/Modules.h"

namespace {

// A script chunk inside a data block: names first, then the entries, then the chunk.
std::vector<uint8_t> ScriptData(const std::vector<const char*>& names, size_t* chunkOffset, size_t* chunkSize) {
    // Four bytes of padding keep real names and entries away from offset 0, which stands for a
    // hole.
    std::vector<uint8_t> data(4, 0);
    auto put32 = [&](uint32_t v) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        data.insert(data.end(), b, b + 4);
    };
    std::vector<uint32_t> nameAt;
    for (const char* name : names) {
        nameAt.push_back(name ? static_cast<uint32_t>(data.size()) : 0);
        if (name) data.insert(data.end(), name, name + std::strlen(name) + 1);
    }
    std::vector<uint32_t> entryAt;
    for (size_t i = 0; i < names.size(); ++i) {
        entryAt.push_back(names[i] ? static_cast<uint32_t>(data.size()) : 0);
        if (names[i]) {
            // An entry is two 32-bit words, the name's offset and the code index. The code index
            // equals the slot, so the name in slot 2 gets code index 2.
            put32(nameAt[i]);
            put32(static_cast<uint32_t>(i));
        }
    }
    *chunkOffset = data.size();
    // The chunk is a count followed by one offset per slot: three names take 4 + 3 * 4 = 16 bytes,
    // holes included.
    put32(static_cast<uint32_t>(names.size()));
    for (uint32_t at : entryAt) put32(at);
    *chunkSize = data.size() - *chunkOffset;
    return data;
}

int g_seenArgc = -1;
double g_seenArgumentCount = -1;
// Returns its last argument, so argc must be at least 1; the result then shows where the argument
// list was cut.
ScriptValue* CountArguments(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    g_seenArgc = argc;
    ScriptValue count;
    // Read through the built-in variable, as a script would, to check the argument frame
    // separately from the argc passed in.
    Variable_GetValue(nullptr, Variable_FindBuiltin("argument_count"), ARRAY_INDEX_NONE, &count);
    g_seenArgumentCount = count.real;
    *result = *args[argc - 1];
    return result;
}

CompiledFunction g_functions[] = {CompiledFunction_Script("zsl_Script_count", CountArguments)};

class Scripts : public ::testing::Test {
protected:
    void SetUp() override {
        g_Headless = true;
        Variable_InitBuiltins(Runner_Modules());
        Function_AddTable(Script_Builtins);
        // g_GameLink points at this member, so the record lives as long as the fixture and
        // TearDown resets the link.
        m_link = {nullptr, 0, 1, 1, 1, nullptr, nullptr, g_functions, nullptr};
        g_GameLink = &m_link;
    }
    void TearDown() override {
        Script_FreeAll(true);
        Function_FreeAll();
        Variable_FreeBuiltins();
        GameLink_Reset();
    }
    // Calls a built-in by name. The arguments are this function's own copies and are freed here;
    // the result passes to the caller, who frees it when it holds a string.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index));
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& a : args) pointers.push_back(&a);
        ScriptValue result;
        Function_CallByIndex(nullptr, nullptr, &result, static_cast<int>(args.size()), index, pointers.data());
        for (ScriptValue& a : args) ScriptValue_Free(&a);
        return result;
    }
    CompiledGameLink m_link{};
};

TEST_F(Scripts, ChunkWithHolesAndDuplicateNames) {
    size_t offset = 0, size = 0;
    std::vector<uint8_t> data = ScriptData({"walk", nullptr, "walk"}, &offset, &size);
    ASSERT_TRUE(Script_Load(data.data(), data.size(), offset, size));
    EXPECT_EQ(Script_Count(), 3);
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_STREQ(Script_GetName(1), "<undefined>");
    EXPECT_STREQ(Script_GetName(3), "<undefined>");
    // With the name in slots 0 and 2, the lookup gives the later one.
    EXPECT_EQ(Script_FindByName("walk"), 2);
    EXPECT_EQ(Script_GetByIndex(2)->codeIndex, 2);

    ScriptValue name = Call("script_get_name", {ScriptValue::Real(0)});
    EXPECT_STREQ(ScriptValue_GetCString(&name), "walk");
    ScriptValue_Free(&name);
    EXPECT_EQ(Call("script_exists", {ScriptValue::Real(1)}).real, 0);
    ScriptValue text = Call("script_get_text", {ScriptValue::Real(0)});
    EXPECT_STREQ(ScriptValue_GetCString(&text), "");
    ScriptValue_Free(&text);
}

TEST_F(Scripts, ChunkPointingOutsideTheDataIsRefused) {
    size_t offset = 0, size = 0;
    std::vector<uint8_t> data = ScriptData({"walk"}, &offset, &size);
    uint32_t wild = 0xFFFFFF00u;
    // Skips the count and overwrites the first entry offset with one far past the data.
    std::memcpy(&data[offset + 4], &wild, 4);
    EXPECT_FALSE(Script_Load(data.data(), data.size(), offset, size));
    EXPECT_EQ(Script_Count(), 0);
    uint32_t tooMany = 1000;
    std::memcpy(&data[offset], &tooMany, 4);
    EXPECT_FALSE(Script_Load(data.data(), data.size(), offset, size));
}

TEST_F(Scripts, ScriptExecutePassesAtMostFifteenArguments) {
    Script_Add("count", 0);
    Script_Prepare(nullptr, 0);
    // The first argument is the script's index and the values 1 to 19 follow; fifteen get through,
    // so the last one seen is 15.
    std::vector<ScriptValue> args{ScriptValue::Real(0)};
    for (int i = 1; i <= 19; ++i) args.push_back(ScriptValue::Real(i));
    ScriptValue result = Call("script_execute", args);
    EXPECT_EQ(g_seenArgc, 15);
    EXPECT_EQ(g_seenArgumentCount, 15);
    EXPECT_EQ(result.real, 15);
}

TEST_F(Scripts, ScriptExecuteOfAMissingScriptReports) {
    g_LastError.clear();
    ScriptValue result = Call("script_execute", {ScriptValue::Real(9)});
    EXPECT_TRUE(result.IsUndefined());
    EXPECT_NE(g_LastError.find("Trying to execute non-existing script."), std::string::npos);
}

TEST_F(Scripts, RunConsumesItsArguments) {
    Script_Add("count", 0);
    Script_Prepare(nullptr, 0);
    ScriptValue values[2];
    ScriptValue_SetString(&values[0], "shared");
    values[1] = ScriptValue::Real(4);
    ScriptArgumentRow row{2, values};
    ScriptValue result;
    EXPECT_TRUE(Script_Run(0, nullptr, nullptr, 2, &result, &row));
    EXPECT_EQ(result.real, 4);
    EXPECT_TRUE(values[0].IsUndefined());
    EXPECT_TRUE(values[1].IsUndefined());
    // A run that names no script fails with a null row, and no argument frame is left behind after
    // either run.
    EXPECT_FALSE(Script_Run(5, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_EQ(g_CurrentArguments, nullptr);
}

}  // namespace
