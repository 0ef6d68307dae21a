#pragma once
// The per-call scratch text area that string arguments of built-ins are copied into. Texts handed
// out stay valid (they never move) until the area is next emptied, so a built-in may fetch several
// string arguments and then use them all.

#include <cstddef>

// n fresh bytes in the scratch area.
char* ScratchText_Alloc(size_t n);
// Empties the area; called once per frame and by the interpreter around built-in calls.
void ScratchText_Reset();
// Bytes the area can hold before it next grows (for tests and diagnostics).
size_t ScratchText_Capacity();
