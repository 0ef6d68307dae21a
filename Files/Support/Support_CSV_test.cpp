/*
 * Tests the CSV line counter, splitter and field parser directly, then the whole load through
 * fakes. The fixture installs a file reader that serves texts from a map and a grid service that
 * records cells in a vector, and removes both afterwards. A load therefore runs the real stream
 * and parser code between two fakes. The last test calls the script function on the same path and
 * checks its registration.
 */
#include "Files/Support/Support_CSV.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Function/Function_CSV.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Serves as the writer for CSV_ReadFields. Growing to row + 1 leaves an empty entry for a row that
// was passed over, and comparing the cell count with the column catches skipped or repeated
// columns.
void CollectField(void* target, int32_t column, int32_t row, const char* text) {
    auto& rows = *static_cast<Rows*>(target);
    if (rows.size() <= static_cast<size_t>(row)) rows.resize(static_cast<size_t>(row) + 1);
    auto& cells = rows[static_cast<size_t>(row)];
    EXPECT_EQ(cells.size(), static_cast<size_t>(column));  // fields arrive left to right
    cells.push_back(text);
}

// Splits a text the way the loader does and returns its fields row by row.
Rows Parse(const char* csv) {
    // The split writes NULs into its input, so it works on a copy and never on the literal.
    std::string text = csv;
    int32_t lineCount = CSV_CountLines(text.c_str());
    char** lines = CSV_SplitLines(text.data(), lineCount);
    Rows rows;
    if (lines) CSV_ReadFields(lines, lineCount, CollectField, &rows);
    Mem_Free(lines);
    return rows;
}

// The pairs differ by break style: a closing "\r\n" adds no line but a closing "\n" does, and a
// blank line counts between LFs but not between CR LF pairs.
TEST(CSV, CountsLinesByTheirBreaks) {
    struct Case {
        const char* text;
        int32_t lines;
    } cases[] = {
        {"", 0},      {"a", 1},          {"a\nb", 2},   {"a\r\nb", 2}, {"a\n", 2},
        {"a\r\n", 1}, {"a\r\n\r\nb", 2}, {"a\n\nb", 3}, {"a\rb", 2},   {"\n", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(CSV_CountLines(c.text), c.lines) << "[" << c.text << "]";
    EXPECT_EQ(CSV_CountLines(nullptr), 0);
}

// The doubled quote case drops the first inner quote and keeps the second, giving a"b. In "a,b\n"
// the closing LF yields a second row with one empty field.
TEST(CSV, SplitsFieldsAndQuotes) {
    struct Case {
        const char* text;
        Rows rows;
    } cases[] = {
        {"a,b,c\r\n1,2,3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"x,\"y,z\",w", {{"x", "y,z", "w"}}},
        {"\"a\"\"b\",c", {{"a\"b", "c"}}},
        {"a,b\n", {{"a", "b"}, {""}}},
        {"a,,c", {{"a", "", "c"}}},
        {"\"\",x", {{"", "x"}}},
        {"one\rtwo", {{"one"}, {"two"}}},
        {"a\"b", {{"ab"}}},  // a lone quote inside a field is dropped
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.rows) << c.text;
    EXPECT_EQ(CSV_CountColumns("x,\"y,z\",w"), 3);
    EXPECT_EQ(CSV_CountColumns(""), 1);
    EXPECT_EQ(CSV_CountColumns("a,b,"), 3);
}

TEST(CSV, BlankLinesOfAnLFFileLeaveTheirRowsUntouched) {
    // Three lines are counted, but the split skips the blank one: the last row is never filled.
    std::string text = "a\n\nb";
    // The count is an argument of the call, so it is taken before the split overwrites the breaks.
    char** lines = CSV_SplitLines(text.data(), CSV_CountLines(text.c_str()));
    ASSERT_NE(lines, nullptr);
    EXPECT_STREQ(lines[0], "a");
    EXPECT_STREQ(lines[1], "b");
    EXPECT_EQ(lines[2], nullptr);
    Mem_Free(lines);
    EXPECT_EQ(CSV_SplitLines(nullptr, 1), nullptr);
}

// A stand-in for the data-structure grids.
struct FakeGrid {
    int32_t width = 0, height = 0;
    std::map<std::pair<int32_t, int32_t>, std::string> cells;
    bool destroyed = false;
};
std::vector<FakeGrid> g_grids;

// A grid's index is its position in g_grids. Destroying marks the entry instead of erasing it, so
// the indexes of other grids stay valid.
const CsvGridService kFakeGrids = {
    [](int32_t width, int32_t height) {
        g_grids.push_back({width, height, {}, false});
        return static_cast<int32_t>(g_grids.size() - 1);
    },
    [](int32_t grid) { return grid >= 0 && grid < static_cast<int32_t>(g_grids.size()) && !g_grids[grid].destroyed; },
    [](int32_t grid, int32_t column, int32_t row, const char* text) {
        FakeGrid& g = g_grids[grid];
        // Drops cells outside the grid, as the service contract demands; the ragged file relies on
        // this for its third field.
        if (column < g.width && row < g.height) g.cells[{column, row}] = text;
    },
    [](int32_t grid) { g_grids[grid].destroyed = true; },
};

std::map<std::string, std::string> g_files;

uint8_t* ReadFakeFile(const char* name, int64_t* size) {
    auto found = g_files.find(name);
    if (found == g_files.end()) return nullptr;
    *size = static_cast<int64_t>(found->second.size());
    // The extra byte keeps the request above zero for an empty file, so "empty.csv" returns a
    // block with size 0 and stays distinct from a missing file, which returns null.
    auto* block = static_cast<uint8_t*>(Mem_Alloc(found->second.size() + 1));
    std::memcpy(block, found->second.data(), found->second.size());
    return block;
}

class CSVLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // Starting with no grids makes the first load of a test return index 0.
        g_grids.clear();
        g_files = {{"table.csv", "a,b,c\r\n1,2,3\r\n"},
                   {"short.csv", "a,b\n"},
                   {"ragged.csv", "a,b\nx,y,z\nq"},
                   {"empty.csv", ""}};
        CStream_SetFileReader(ReadFakeFile);
        CSV_SetGridService(&kFakeGrids);
    }
    void TearDown() override {
        // Both hooks are global, so they are reset to keep the fakes out of later tests.
        CStream_SetFileReader(nullptr);
        CSV_SetGridService(nullptr);
    }
};

TEST_F(CSVLoad, FillsANewGridWithTheFirstLinesWidth) {
    int32_t grid = CSV_Load("table.csv");
    ASSERT_EQ(grid, 0);
    EXPECT_EQ(g_grids[0].width, 3);
    EXPECT_EQ(g_grids[0].height, 2);
    EXPECT_EQ(g_grids[0].cells.at({0, 0}), "a");
    EXPECT_EQ(g_grids[0].cells.at({2, 1}), "3");
    // Three columns by two rows: the closing CR LF of the file adds no row.
    EXPECT_EQ(g_grids[0].cells.size(), 6u);

    grid = CSV_Load("short.csv");  // a trailing LF makes an empty last row
    EXPECT_EQ(g_grids[grid].height, 2);
    EXPECT_EQ(g_grids[grid].cells.at({0, 1}), "");
    // The empty last row has a single field, so column 1 is never written.
    EXPECT_EQ(g_grids[grid].cells.count({1, 1}), 0u);

    // The width of 2 comes from "a,b". The z of "x,y,z" falls in column 2, outside the grid, and
    // the row "q" writes column 0 alone.
    grid = CSV_Load("ragged.csv");  // extra fields dropped, missing ones left as created
    EXPECT_EQ(g_grids[grid].width, 2);
    EXPECT_EQ(g_grids[grid].cells.count({2, 1}), 0u);
    EXPECT_EQ(g_grids[grid].cells.at({1, 1}), "y");
    EXPECT_EQ(g_grids[grid].cells.count({1, 2}), 0u);
}

TEST_F(CSVLoad, MissingOrEmptyFilesGiveMinusOne) {
    EXPECT_EQ(CSV_Load("missing.csv"), -1);
    EXPECT_EQ(CSV_Load("empty.csv"), -1);
    // Both loads must fail before a grid is created, not create one and destroy it.
    EXPECT_TRUE(g_grids.empty());
    // Index 7 does not exist, so the call returns before it looks at the null line array.
    EXPECT_FALSE(CSV_FillGrid(nullptr, 0, 7));
}

TEST_F(CSVLoad, TheBuiltinWantsAFileName) {
    g_Headless = true;
    ScriptValue result;
    ScriptValue name;
    ScriptValue_InitString(&name, "table.csv");
    F_LoadCsv(result, nullptr, nullptr, 1, &name);
    // The grid index comes back as a real number, 0 for the first grid.
    EXPECT_EQ(result.real, 0.0);
    ScriptValue number = ScriptValue::Real(3);
    // Cleared so that the message found below must come from this call.
    g_LastError.clear();
    F_LoadCsv(result, nullptr, nullptr, 1, &number);
    EXPECT_EQ(result.real, -1.0);
    EXPECT_NE(g_LastError.find("load_csv - parameter should be a filename"), std::string::npos);
    ScriptValue_Free(&name);

    // Emptying the function table first means the lookup can succeed only through Csv_Builtins.
    Function_FreeAll();
    Function_AddTable(Csv_Builtins);
    int32_t index;
    ASSERT_TRUE(Function_Find("load_csv", &index));
    EXPECT_EQ(Function_Record(index)->argumentCount, 1);
    Function_FreeAll();
}

}  // namespace
