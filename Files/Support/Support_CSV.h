#pragma once
// The CSV loader behind load_csv: a comma-separated text file becomes a new data-structure grid of
// strings, one row per line and as many columns as the first line has fields.
//
// The file is 8-bit text (no encoding conversion). Lines end with CR, LF or CR LF; a run of line
// breaks after a CR is one break. Fields are separated by commas and may be enclosed in double
// quotes (a comma inside stays in the field; a doubled quote inside gives one quote). Every cell is
// a string; nothing is turned into a number.

#include <cstdint>

// Number of lines of the text; 0 for a null or empty text.
int32_t CSV_CountLines(const char* text);
// Cuts the text into lines in place (line breaks become NULs) and returns a new array (Mem_Free)
// of lineCount line starts; blank lines between breaks are skipped, which leaves null entries at
// the end. Null for a null or empty text or a count below 1.
char** CSV_SplitLines(char* text, int32_t lineCount);
// Number of fields of a line (at least 1).
int32_t CSV_CountColumns(const char* line);

// Receives one field of the row being read.
using CsvCellWriter = void (*)(void* target, int32_t column, int32_t row, const char* text);
// Splits every line into fields and hands each to the writer with its column and row. Lines that
// are null (skipped by the split) give nothing.
void CSV_ReadFields(char* const* lines, int32_t lineCount, CsvCellWriter writer, void* target);

// What the loader needs of the data-structure grids. The grid layer installs it at start-up;
// until then load_csv reads nothing and returns -1.
struct CsvGridService {
    int32_t (*create)(int32_t width, int32_t height);  // index of a new grid, or -1
    bool (*exists)(int32_t grid);
    // Stores a new string value with a copy of the text; a cell outside the grid is ignored.
    void (*setCellText)(int32_t grid, int32_t column, int32_t row, const char* text);
    void (*destroy)(int32_t grid);  // frees the grid and its table slot
};
void CSV_SetGridService(const CsvGridService* service);

// Fills the grid row by row; false when the grid index is not valid.
bool CSV_FillGrid(char* const* lines, int32_t lineCount, int32_t grid);
// Reads the file (the save area first, then the game bundle) into a new grid; its index, or -1
// when the file is missing or empty.
int32_t CSV_Load(const char* name);
