// The "DS.." group as scripts see it: its registration, the frame every built-in shares (a bad
// index), ds_exists and ds_set_precision, and the release-mode switch of the grid cell accessors.
#include "Files/DataStructures/Function_Ds.h"

#include <iterator>
#include <map>
#include <string>

#include "Files/DataStructures/DsBuiltinTesting.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/Runner/Functions.h"

namespace {

// One expected registration: the name scripts call and the argument count, where -1 stands for a
// variable number of arguments.
struct Registered {
    const char* name;
    int32_t argumentCount;
};

// The order matters as well as the content, because the registration test compares entry i with
// function record i. A built-in added to the group needs its row at the same position, and the
// expected total of 130 has to change with it.
const Registered kDsGroup[] = {
    {"ds_set_precision", 1},
    {"ds_exists", 2},
    {"ds_stack_create", 0},
    {"ds_stack_destroy", 1},
    {"ds_stack_clear", 1},
    {"ds_stack_copy", 2},
    {"ds_stack_size", 1},
    {"ds_stack_empty", 1},
    {"ds_stack_push", -1},
    {"ds_stack_pop", 1},
    {"ds_stack_top", 1},
    {"ds_stack_write", 1},
    {"ds_stack_read", 2},
    {"ds_queue_create", 0},
    {"ds_queue_destroy", 1},
    {"ds_queue_clear", 1},
    {"ds_queue_copy", 2},
    {"ds_queue_size", 1},
    {"ds_queue_empty", 1},
    {"ds_queue_enqueue", -1},
    {"ds_queue_dequeue", 1},
    {"ds_queue_head", 1},
    {"ds_queue_tail", 1},
    {"ds_queue_write", 1},
    {"ds_queue_read", 2},
    {"ds_list_create", 0},
    {"ds_list_destroy", 1},
    {"ds_list_clear", 1},
    {"ds_list_copy", 2},
    {"ds_list_size", 1},
    {"ds_list_empty", 1},
    {"ds_list_add", -1},
    {"ds_list_insert", 3},
    {"ds_list_replace", 3},
    {"ds_list_delete", 2},
    {"ds_list_find_index", 2},
    {"ds_list_find_value", 2},
    {"ds_list_mark_as_list", 2},
    {"ds_list_mark_as_map", 2},
    {"ds_list_sort", 2},
    {"ds_list_shuffle", 1},
    {"ds_list_write", 1},
    {"ds_list_read", 2},
    {"ds_list_set", 3},
    {"ds_list_set_post", 3},
    {"ds_list_set_pre", 3},
    {"ds_map_create", 0},
    {"ds_map_destroy", 1},
    {"ds_map_clear", 1},
    {"ds_map_copy", 2},
    {"ds_map_size", 1},
    {"ds_map_empty", 1},
    {"ds_map_add", 3},
    {"ds_map_set", 3},
    {"ds_map_set_pre", 3},
    {"ds_map_set_post", 3},
    {"ds_map_add_list", 3},
    {"ds_map_add_map", 3},
    {"ds_map_replace", 3},
    {"ds_map_replace_list", 3},
    {"ds_map_replace_map", 3},
    {"ds_map_delete", 2},
    {"ds_map_exists", 2},
    {"ds_map_find_value", 2},
    {"ds_map_find_previous", 2},
    {"ds_map_find_next", 2},
    {"ds_map_find_first", 1},
    {"ds_map_find_last", 1},
    {"ds_map_write", 1},
    {"ds_map_read", 2},
    {"ds_map_secure_save", 2},
    {"ds_map_secure_load", 1},
    {"ds_map_secure_load_buffer", 1},
    {"ds_map_secure_save_buffer", 2},
    {"ds_priority_create", 0},
    {"ds_priority_destroy", 1},
    {"ds_priority_clear", 1},
    {"ds_priority_copy", 2},
    {"ds_priority_size", 1},
    {"ds_priority_empty", 1},
    {"ds_priority_add", 3},
    {"ds_priority_change_priority", 3},
    {"ds_priority_find_priority", 2},
    {"ds_priority_delete_value", 2},
    {"ds_priority_delete_min", 1},
    {"ds_priority_find_min", 1},
    {"ds_priority_delete_max", 1},
    {"ds_priority_find_max", 1},
    {"ds_priority_write", 1},
    {"ds_priority_read", 2},
    {"ds_grid_create", 2},
    {"ds_grid_destroy", 1},
    {"ds_grid_copy", 2},
    {"ds_grid_resize", 3},
    {"ds_grid_width", 1},
    {"ds_grid_height", 1},
    {"ds_grid_clear", 2},
    {"ds_grid_set", 4},
    {"ds_grid_set_pre", 4},
    {"ds_grid_set_post", 4},
    {"ds_grid_add", 4},
    {"ds_grid_multiply", 4},
    {"ds_grid_set_region", 6},
    {"ds_grid_add_region", 6},
    {"ds_grid_multiply_region", 6},
    {"ds_grid_set_disk", 5},
    {"ds_grid_add_disk", 5},
    {"ds_grid_multiply_disk", 5},
    {"ds_grid_set_grid_region", 8},
    {"ds_grid_add_grid_region", 8},
    {"ds_grid_multiply_grid_region", 8},
    {"ds_grid_get", 3},
    {"ds_grid_get_sum", 5},
    {"ds_grid_get_max", 5},
    {"ds_grid_get_min", 5},
    {"ds_grid_get_mean", 5},
    {"ds_grid_get_disk_sum", 4},
    {"ds_grid_get_disk_max", 4},
    {"ds_grid_get_disk_min", 4},
    {"ds_grid_get_disk_mean", 4},
    {"ds_grid_value_exists", 6},
    {"ds_grid_value_x", 6},
    {"ds_grid_value_y", 6},
    {"ds_grid_value_disk_exists", 5},
    {"ds_grid_value_disk_x", 5},
    {"ds_grid_value_disk_y", 5},
    {"ds_grid_shuffle", 1},
    {"ds_grid_write", 1},
    {"ds_grid_read", 2},
    {"ds_grid_sort", 3},
};

// Adds nothing to the fixture and gives the group tests a suite name of their own.
class DsGroupTest : public DsBuiltinTest {};

TEST_F(DsGroupTest, RegistersTheGroupInItsOrderWithItsArgumentCounts) {
    ASSERT_EQ(std::size(kDsGroup), 130u);
    // Empties the function table first, so that the group's records start at index 0 and
    // Function_Count counts this group alone.
    Function_FreeAll();
    Function_RegisterGroup("DS..", false);
    // An ASSERT, not an EXPECT: the loop below runs to Function_Count and would read past the end
    // of kDsGroup if more functions were registered than it lists.
    ASSERT_EQ(Function_Count(), static_cast<int32_t>(std::size(kDsGroup)));
    for (int32_t i = 0; i < Function_Count(); ++i) {
        EXPECT_STREQ(Function_Record(i)->name, kDsGroup[i].name) << i;
        EXPECT_EQ(Function_Record(i)->argumentCount, kDsGroup[i].argumentCount) << kDsGroup[i].name;
    }
}

// Every built-in that takes an index reports index -1 exactly once and answers undefined, or the
// result it sets before the lookup.
TEST_F(DsGroupTest, EveryBuiltinReportsAMissingStructureOnceAndReturns) {
    // Results that differ from undefined for a missing structure. Most are a fixed 0 or -1, but
    // ds_map_set_pre answers 7, which is the filler value the loop below passes for the arguments
    // after the index.
    const std::map<std::string, double> preset = {
        {"ds_list_size", 0},          {"ds_grid_width", 0},        {"ds_grid_height", 0},
        {"ds_list_mark_as_list", -1}, {"ds_list_mark_as_map", -1}, {"ds_map_add", 0},
        {"ds_map_replace", 0},        {"ds_map_add_list", 0},      {"ds_map_add_map", 0},
        {"ds_map_replace_list", 0},   {"ds_map_replace_map", 0},   {"ds_map_set_pre", 7},
    };
    // These take no structure index as their first argument or, like ds_exists, answer for a
    // missing one without a message, so the loop leaves them out.
    const std::string noIndex[] = {"ds_set_precision", "ds_exists",     "ds_stack_create",    "ds_queue_create",
                                   "ds_list_create",   "ds_map_create", "ds_priority_create", "ds_grid_create"};
    for (const Registered& builtin : kDsGroup) {
        const std::string name = builtin.name;
        // rfind with position 0 can match just at the start of the name, which makes this a prefix
        // test that skips the four ds_map_secure_ built-ins.
        if (name.rfind("ds_map_secure_", 0) == 0 ||
            std::find(std::begin(noIndex), std::end(noIndex), name) != std::end(noIndex)) {
            continue;
        }
        // Index -1 comes first and 7 fills the rest, so ds_grid_set gets {-1, 7, 7, 7}.
        std::vector<ScriptValue> args = {N(-1)};
        // A variable count is called with two arguments. An index alone would be a different case:
        // ds_queue_enqueue stays quiet for a live queue and ds_stack_push reports even a live
        // stack.
        const int count = builtin.argumentCount < 0 ? 2 : builtin.argumentCount;
        while (static_cast<int>(args.size()) < count) args.push_back(N(7));
        // Cleared for each built-in, so that the count of one below cannot include a message from
        // the one before.
        console.text.clear();
        ScriptValue result = Call(builtin.name, std::move(args));
        EXPECT_EQ(Printed("Data structure with index does not exist."), 1u) << name;
        auto expected = preset.find(name);
        if (expected == preset.end()) {
            // The kind is checked apart from the number, since an undefined result has no real
            // value to compare.
            EXPECT_EQ(result.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << name;
        } else {
            EXPECT_EQ(result.kind, static_cast<uint32_t>(VALUE_REAL)) << name;
            EXPECT_EQ(result.real, expected->second) << name;
        }
        ScriptValue_Free(&result);
    }
}

// Asks about live, destroyed, negative and unknown-kind indices. The final check on the console
// matters as much as the answers, because ds_exists must stay silent where other built-ins report.
TEST_F(DsGroupTest, ExistsAnswersPerKindWithoutReporting) {
    const double list = CallReal("ds_list_create");
    const double grid = CallReal("ds_grid_create", {N(1), N(1)});
    const double stack = CallReal("ds_stack_create");
    // Destroyed before the table of cases is built, so its index is one that was handed out once
    // and is no longer live.
    Call("ds_stack_destroy", {N(stack)});
    struct Case {
        double index, kind, exists;
    } cases[] = {
        {list, 2, 1},                 // a live list, although no map has that index
        {list, 1, 0},                 // kinds are separate tables
        {grid, 5, 1}, {stack, 3, 0},  // destroyed
        {list, 7, 0},                 // unknown kinds
        {list, 0, 0}, {-1, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal("ds_exists", {N(c.index), N(c.kind)}), c.exists) << c.index << " kind " << c.kind;
    }
    EXPECT_TRUE(console.text.empty()) << console.text;
}

// The precision is set once for the runtime and not per list: the list is created afterwards and
// its search still uses it.
TEST_F(DsGroupTest, SetPrecisionTakesTheAbsoluteValue) {
    Call("ds_set_precision", {N(-0.5)});
    EXPECT_EQ(Ds_GetPrecision(), 0.5);
    const double list = CallReal("ds_list_create");
    Call("ds_list_add", {N(list), N(1.0)});
    // 1.4 differs from the stored 1.0 by 0.4, which lies within the precision of 0.5, so the
    // search finds position 0.
    EXPECT_EQ(CallReal("ds_list_find_index", {N(list), N(1.4)}), 0);
}

// Release mode binds bodies that skip every test and message, yet a call naming no cell still
// touches nothing; leaving it restores the checked bodies and their messages.
TEST_F(DsGroupTest, ReleaseModeSwapsTheGridAccessorsAndBack) {
    // Three columns and two rows: valid x runs from 0 to 2 and valid y from 0 to 1.
    const double grid = CallReal("ds_grid_create", {N(3), N(2)});
    // Looks the record up by name at each call, because switching modes replaces the function
    // pointer inside the record; a pointer kept from before a switch would be out of date.
    auto bodyOf = [](const char* name) {
        int32_t index = -1;
        Function_Find(name, &index);
        return Function_Record(index)->function;
    };

    // The argument says whether checks are wanted: false binds the unchecked bodies and also turns
    // DsChecks_On off.
    DsGrid_SelectAccessors(false);
    EXPECT_EQ(bodyOf("ds_grid_get"), DsGrid_GetUnchecked);
    EXPECT_EQ(bodyOf("ds_grid_set"), DsGrid_SetUnchecked);
    EXPECT_FALSE(DsChecks_On());
    Call("ds_grid_set", {N(grid), N(2), N(1), N(9)});
    EXPECT_EQ(CallReal("ds_grid_get", {N(grid), N(2), N(1)}), 9);
    // One column before the grid, the first column after it, and a value far outside. The
    // unchecked bodies still have to ignore the write and answer undefined for the read.
    for (double x : {-1.0, 3.0, 1e9}) {
        Call("ds_grid_set", {N(grid), N(x), N(0), N(5)});
        EXPECT_TRUE(Call("ds_grid_get", {N(grid), N(x), N(0)}).IsUndefined()) << x;
    }
    // The same holds for a grid that does not exist, for a write to index 99 and a read from index
    // -1.
    Call("ds_grid_set", {N(99), N(0), N(0), N(5)});
    EXPECT_TRUE(Call("ds_grid_get", {N(-1), N(0), N(0)}).IsUndefined());
    EXPECT_TRUE(console.text.empty()) << console.text;
    // Sums the whole grid. The result 9 is the one valid write to (2, 1), so none of the rejected
    // writes of 5 changed a cell.
    EXPECT_EQ(CallReal("ds_grid_get_sum", {N(grid), N(0), N(0), N(2), N(1)}), 9);

    DsGrid_SelectAccessors(true);
    EXPECT_EQ(bodyOf("ds_grid_get"), F_DsGridGet);
    EXPECT_EQ(bodyOf("ds_grid_set"), F_DsGridSet);
    // Column 3 is just outside the width of 3. The message that was absent in the unchecked mode
    // is back, once.
    Call("ds_grid_get", {N(grid), N(3), N(0)});
    EXPECT_EQ(Printed("index out of bounds reading"), 1u);

    // The runtime-wide switch knows the same two bodies.
    Code_SetReleaseMode(false);
    // False has the same meaning here as in DsGrid_SelectAccessors: it selects the unchecked
    // accessors, and true selects the checked ones.
    EXPECT_EQ(bodyOf("ds_grid_get"), DsGrid_GetUnchecked);
    Code_SetReleaseMode(true);
    EXPECT_EQ(bodyOf("ds_grid_get"), F_DsGridGet);
}

}  // namespace
