// test-label: script
#include "Files/Code/Code_Variable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Code/ObjectBase.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Runner/Modules.h"

namespace {

// Built-ins are set up because the lookups consult them. The small capacities, 3 globals and 4
// instance names, let the cases step outside the lists with low indexes.
class NameTables : public ::testing::Test {
protected:
    void SetUp() override {
        Variable_InitBuiltins(Runner_Modules());
        Variable_InitNameTables(3, 4, 0);
    }
    void TearDown() override { Variable_FreeBuiltins(); }
};

TEST_F(NameTables, GlobalAndInstanceNamesByKind) {
    EXPECT_EQ(Variable_RegisterName("score", VARIABLE_KIND_GLOBAL, 2), 100002);
    EXPECT_EQ(Variable_FindGlobalName("score"), 2);
    EXPECT_STREQ(Variable_GetName(nullptr, VARIABLE_KIND_GLOBAL, 100002), "score");
    // Slot 1 is below the count of 3 that registering slot 2 left, but its entry is null.
    EXPECT_STREQ(Variable_GetName(nullptr, VARIABLE_KIND_GLOBAL, 100001), "<unknown variable>");

    // Beyond the instance list's capacity a name lives only in the index.
    EXPECT_EQ(Variable_RegisterName("far", VARIABLE_KIND_INSTANCE, 7), 100007);
    EXPECT_EQ(Variable_FindInstanceName("far"), 7);
    EXPECT_STREQ(Variable_GetName(nullptr, VARIABLE_KIND_INSTANCE, 100007), "far");

    EXPECT_EQ(Variable_RegisterName("score", VARIABLE_KIND_LOOKUP, 0), 100002);
    // Neither list holds "x", so the lookup falls through to the built-in, whose id comes back
    // without the base.
    EXPECT_EQ(Variable_RegisterName("x", VARIABLE_KIND_LOOKUP, 0), 0);
    EXPECT_EQ(Variable_RegisterName("nothing", VARIABLE_KIND_LOOKUP, 0), -1);

    // Scope 0 searches globals only, so an instance name stays unseen until scope 1 is asked.
    EXPECT_EQ(Variable_LookupName("far", 0), -1);
    EXPECT_EQ(Variable_LookupName("far", 1), 100007);
    // A built-in of the name wins over a global of the name.
    EXPECT_EQ(Variable_LookupName("score", 3), Variable_FindBuiltin("score"));
    Variable_RegisterName("coins", VARIABLE_KIND_GLOBAL, 1);
    EXPECT_EQ(Variable_LookupName("coins", 3), 100001);
    // An id below the base goes to the built-ins whatever the kind.
    EXPECT_STREQ(Variable_GetName(nullptr, 0, 5), Variable_BuiltinName(5));
}

TEST_F(NameTables, GlobalIndexBeyondTheCapacityGrowsTheList) {
    // Index 40 is far past the capacity of 3, so the list grows to 41 entries.
    EXPECT_EQ(Variable_RegisterName("late", VARIABLE_KIND_GLOBAL, 40), 100040);
    EXPECT_EQ(Variable_FindGlobalName("late"), 40);
    EXPECT_GE(Variable_GlobalNames().capacity, 41);
}

TEST_F(NameTables, FindOrAddNamesAndIds) {
    // This is not the global object, so its names go to the instance list, which has room for four
    // but no names yet: slots 0 and 1 follow.
    VLObjectBase* object = VLObjectBase_Alloc(4, VALUE_UNSET, false);
    int32_t first = Variable_FindOrAddName(object, "newVar");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(Variable_FindOrAddName(object, "newVar"), first);
    EXPECT_EQ(Variable_FindOrAddName(object, "another"), 1);

    // A built-in answers with its own id and adds nothing to the run-time list.
    EXPECT_EQ(Variable_FindOrAddId("x"), 0);
    int32_t id = Variable_FindOrAddId("runtimeName");
    EXPECT_GE(id, 100000);
    EXPECT_EQ(Variable_FindOrAddId("runtimeName"), id);
    VLObjectBase_Free(object, false);
}

TEST_F(NameTables, LocalNamesFromTheDataBlock) {
    // {count 1} {2 locals, name "zsl_Script_walk"} {_, "i"} {_, "step"}
    std::vector<uint8_t> data(8, 0);
    auto text = [&](const char* s) {
        uint32_t at = static_cast<uint32_t>(data.size());
        data.insert(data.end(), s, s + std::strlen(s) + 1);
        return at;
    };
    uint32_t script = text("zsl_Script_walk"), i = text("i"), step = text("step");
    size_t block = data.size();
    for (uint32_t word : {1u, 2u, script, 0u, i, 0u, step}) {
        uint8_t b[4];
        // Words are written in the machine's byte order, as the loader copies them back.
        std::memcpy(b, &word, 4);
        data.insert(data.end(), b, b + 4);
    }
    ASSERT_TRUE(Variable_LoadLocalNames(data.data(), data.size(), block));
    EXPECT_STREQ(Variable_GetName("zsl_Script_walk", VARIABLE_KIND_LOCAL, 100001), "step");
    // The script has two locals, so slot 2 is one past its last.
    EXPECT_STREQ(Variable_GetName("zsl_Script_walk", VARIABLE_KIND_LOCAL, 100002), "<unknown variable>");

    // Under the object model a script's own name finds the locals of its compiled name, once the
    // script table knows a script of that name.
    Variable_SetObjectModel(true);
    EXPECT_STREQ(Variable_GetName("walk", VARIABLE_KIND_LOCAL, 100001), "<unknown variable>");
    Script_Add("walk", 0);
    EXPECT_STREQ(Variable_GetName("walk", VARIABLE_KIND_LOCAL, 100001), "step");
    // No script "run" was added, so its compiled name is not even tried.
    EXPECT_STREQ(Variable_GetName("run", VARIABLE_KIND_LOCAL, 100001), "<unknown variable>");
    // The switch is global and Variable_InitNameTables does not reset it, so it must be turned off
    // before the next case.
    Variable_SetObjectModel(false);
    EXPECT_STREQ(Variable_GetName("walk", VARIABLE_KIND_LOCAL, 100001), "<unknown variable>");
    Script_FreeAll(true);

    // Two bytes fewer cut the last name offset short, which fails the bounds check for the whole
    // block.
    EXPECT_FALSE(Variable_LoadLocalNames(data.data(), data.size() - 2, block));
}

}  // namespace
