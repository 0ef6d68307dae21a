/*
 * Holds the global path table, its start-up reset and a count of the slots that are really filled.
 */
#include "Files/Path/Path_Table.h"

PathTable g_PathTable;

void Path_Init() {
    g_PathTable.paths = nullptr;
    g_PathTable.capacity = 0;
}

int32_t Path_CountPresent() {
    const int32_t count = g_PathTable.count;
    if (count <= 0 || !g_PathTable.paths) return 0;
    int32_t present = 0;
    for (int32_t i = 0; i < count; ++i) present += g_PathTable.paths[i] != nullptr;
    return present;
}
