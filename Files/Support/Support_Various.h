#pragma once
// Small text and number helpers shared by several subsystems.

#include <cstdint>

// The smallest power of two >= n; n itself when it is one; 0 for n = 0 and for n above 2^31.
// Texture and collision-mask sizes use it.
uint32_t NextPowerOfTwo(uint32_t n);

// The legacy '#'-newline convention of dialog and drawn texts, rewritten in place: '#' becomes a
// line feed, and backslash-'#' a literal '#'. Under the newer engine model the text stays as it
// is. Returns the number of characters of the resulting text.
int32_t Text_ConvertHashNewlines(char* text, bool newerModel);

// Compares two texts as strcmp does, with the ASCII letters A-Z taken as a-z (other bytes as they
// are, whatever the locale): for names and file extensions that match without regard to case.
int Text_CompareAsciiNoCase(const char* a, const char* b);

// A new NUL-terminated 8-bit text (Mem_Free) holding the low byte of each 16-bit unit; null for null.
char* Text_AsciiFromWide(const uint16_t* text);

// Always false: the buffer built-ins ask it whether a vertex buffer is frozen.
bool Stub_ReturnFalse();
