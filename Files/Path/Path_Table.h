#pragma once
// The path module's table of path assets, and the two runner-wide operations on it that start-up
// and the resource-count report use. The records, their loader and the path built-ins belong to
// the path module, which keeps the count within the capacity.

#include <cstdint>

class CPath;

struct PathTable {
    int32_t capacity = 0;     // slots allocated in each of the two arrays
    CPath** paths = nullptr;  // slot i: the path of index i, or null
    char** names = nullptr;   // slot i: its owned name, or null
    int32_t count = 0;        // path indices in use: 0 .. count - 1
};

extern PathTable g_PathTable;

// Pre-start: the path array becomes none and the capacity 0. Frees nothing: the table is already
// empty then (process start or the previous game life's shutdown).
void Path_Init();
// The number of indices below the count whose slot holds a path.
int32_t Path_CountPresent();
