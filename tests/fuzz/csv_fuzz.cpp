// CSV texts (load_csv): lines, fields and quoting into a grid of strings.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Support/Support_CSV.h"
#include "Platform/MemoryManager.h"
#include "tests/fuzz/Fuzz.h"

namespace {

// The cells land in a fixed-size table; the grid's own bounds are not what is tested here.
struct Cells {
    int32_t columns = 0;
    int32_t rows = 0;
    size_t bytes = 0;
};

void CountCell(void* target, int32_t column, int32_t row, const char* text) {
    auto* cells = static_cast<Cells*>(target);
    if (column >= cells->columns || row >= cells->rows || column < 0 || row < 0) __builtin_trap();
    cells->bytes += std::strlen(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    int32_t lines = CSV_CountLines(text.data());
    char** starts = CSV_SplitLines(text.data(), lines);
    if (!starts) return 0;
    Cells cells;
    cells.rows = lines;
    cells.columns = starts[0] ? CSV_CountColumns(starts[0]) : 0;
    // Later lines may have more fields than the first: the grid ignores those cells.
    for (int32_t i = 0; i < lines; ++i) {
        if (starts[i]) cells.columns = std::max(cells.columns, CSV_CountColumns(starts[i]));
    }
    CSV_ReadFields(starts, lines, CountCell, &cells);
    MemoryManager::Free(starts);
    return 0;
}

std::vector<FuzzSeed> Fuzz_Seeds() {
    return {
        {"table.csv", Fuzz_Bytes("name,score,note\r\nAda,120,\"likes, commas\"\r\nBo,7,\"said \"\"hi\"\"\"\r\n")},
        {"ragged.csv", Fuzz_Bytes("a\n\nb,c,d\r\r\n\"open")},
    };
}
