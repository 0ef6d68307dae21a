/*
 * Turns comma-separated text into grid cells through an installed table of grid functions. Loading
 * copies the file into one NUL-terminated block, counts its lines, cuts the block in place and
 * then parses each line into fields. The line array points into that block, so the block must
 * outlive the parsing. Fields reach the grid through a writer callback, which keeps the parser
 * independent of the grids. The count must come before the cut, because cutting overwrites the
 * line breaks.
 */
#include "Files/Support/Support_CSV.h"

#include <cstring>
#include <vector>

#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

namespace {

const CsvGridService* g_gridService = nullptr;

}  // namespace

int32_t CSV_CountLines(const char* text) {
    if (!text || !*text) return 0;
    int32_t count = 0;
    bool afterCR = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r') {
            if (!afterCR) ++count;
            afterCR = true;
        } else if (*p == '\n') {
            // An LF does not clear afterCR, so "a\r\n\r\nb" counts one break and gives 2 lines,
            // while "a\n\nb" counts both LFs and gives 3.
            if (!afterCR) ++count;
        } else {
            afterCR = false;
        }
    }
    // Text that ends in a CR run has no further line, but a closing LF alone does: "a\r\n" gives 1
    // and "a\n" gives 2.
    if (!afterCR) ++count;
    return count;
}

char** CSV_SplitLines(char* text, int32_t lineCount) {
    if (!text || !*text || lineCount < 1) return nullptr;
    // Nothing below stores a null, so the null entries for skipped blank lines depend on Mem_Alloc
    // returning zeroed memory.
    auto** lines = static_cast<char**>(Mem_Alloc(sizeof(char*) * static_cast<size_t>(lineCount)));
    bool atLineStart = true;
    bool afterCR = false;
    int32_t index = 0;
    char* p = text;
    for (; *p && index < lineCount; ++p) {
        if (*p == '\r') {
            *p = '\0';
            // The index moves on only when a line has content before its break, so the LF of a CR
            // LF pair and the breaks of blank lines do not advance it.
            if (!atLineStart && !afterCR) ++index;
            afterCR = true;
            atLineStart = false;
        } else if (*p == '\n') {
            *p = '\0';
            if (!atLineStart && !afterCR) ++index;
            atLineStart = true;
            afterCR = false;
        } else {
            if (atLineStart || afterCR) lines[index] = p;
            atLineStart = false;
            afterCR = false;
        }
    }
    if ((atLineStart || afterCR) && index < lineCount) {
        while (*p) ++p;
        lines[index] = p;  // an empty last line
    }
    return lines;
}

int32_t CSV_CountColumns(const char* line) {
    int32_t count = 1;
    bool inQuotes = false;
    bool afterComma = false;
    for (const char* p = line; *p; ++p) {
        if (*p == ',') {
            if (!inQuotes) {
                ++count;
                afterComma = true;
                // Skips the reset at the bottom of the loop, so the next character still sees
                // afterComma and a quote there can open a field.
                continue;
            }
        } else if (*p == '"') {
            if (inQuotes) {
                // Inside quotes, a quote closes the field just when a comma or the end of the line
                // follows. CSV_ReadFields uses the same test, so both agree on which commas
                // separate fields.
                if (p[1] == ',' || p[1] == '\0') inQuotes = false;
            } else if (afterComma || p == line) {
                inQuotes = true;
            }
        }
        afterComma = false;
    }
    return count;
}

void CSV_ReadFields(char* const* lines, int32_t lineCount, CsvCellWriter writer, void* target) {
    std::vector<char> field;
    for (int32_t row = 0; row < lineCount; ++row) {
        const char* line = lines[row];
        if (!line) continue;
        // No field can be longer than its line, so this size makes bounds checks on used
        // unnecessary.
        field.assign(std::strlen(line) + 1, '\0');
        size_t used = 0;
        int32_t column = 0;
        bool inQuotes = false, afterComma = false, pendingQuote = false;
        for (const char* p = line; *p; ++p) {
            if (*p == ',' && !inQuotes) {
                field[used] = '\0';
                // The buffer is reused for the next field, so a writer must copy the text if it
                // wants to keep it.
                writer(target, column++, row, field.data());
                used = 0;
                afterComma = true;
                continue;
            }
            if (*p == '"') {
                if (inQuotes && (p[1] == ',' || p[1] == '\0')) {
                    inQuotes = false;
                } else if (afterComma || p == line) {
                    inQuotes = true;
                } else if (!pendingQuote) {
                    pendingQuote = true;  // the first of a doubled quote is dropped
                } else {
                    field[used++] = '"';
                    pendingQuote = false;
                }
            } else {
                field[used++] = *p;
            }
            afterComma = false;
        }
        field[used] = '\0';
        // No comma ends the last field, so it is handed over here; an empty line therefore gives
        // one empty field.
        writer(target, column, row, field.data());
    }
}

// Only the pointer is stored, so the service must stay alive until it is replaced or set to null.
void CSV_SetGridService(const CsvGridService* service) { g_gridService = service; }

namespace {
struct GridTarget {
    const CsvGridService* service;
    int32_t grid;
};

void WriteGridCell(void* target, int32_t column, int32_t row, const char* text) {
    auto* to = static_cast<GridTarget*>(target);
    to->service->setCellText(to->grid, column, row, text);
}
}  // namespace

bool CSV_FillGrid(char* const* lines, int32_t lineCount, int32_t grid) {
    if (!g_gridService || !g_gridService->exists(grid)) return false;
    GridTarget target{g_gridService, grid};
    CSV_ReadFields(lines, lineCount, WriteGridCell, &target);
    return true;
}

int32_t CSV_Load(const char* name) {
    if (!g_gridService) return -1;
    CStream file;
    file.LoadFile(name, 0);
    if (!file.GetData() || file.size <= 0) return -1;
    // The file as one NUL-terminated text.
    auto* text = static_cast<char*>(Mem_Alloc(static_cast<size_t>(file.size) + 1));
    std::memcpy(text, file.GetData(), static_cast<size_t>(file.size));
    text[file.size] = '\0';

    int32_t lineCount = CSV_CountLines(text);
    char** lines = CSV_SplitLines(text, lineCount);
    // Reached when the file's first byte is NUL: the line count is then 0 and just the text block
    // needs freeing.
    if (!lines) {
        Mem_Free(text);
        return -1;
    }
    int32_t width = lines[0] ? CSV_CountColumns(lines[0]) : 1;
    int32_t grid = g_gridService->create(width, lineCount);
    bool filled = grid >= 0 && CSV_FillGrid(lines, lineCount, grid);
    // A grid that was created but not filled is destroyed, so a return of -1 leaves no grid
    // behind.
    if (!filled && grid >= 0) g_gridService->destroy(grid);
    Mem_Free(lines);
    Mem_Free(text);
    return filled ? grid : -1;
}
