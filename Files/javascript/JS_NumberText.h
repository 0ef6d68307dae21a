#pragma once
// Number to text: the shortest digit string that reads back as the same double (or at most n
// significant digits, correctly rounded), laid out in plain or exponent notation.

#include <cstddef>

// The smallest buffer Dtoa_FormatShortest accepts for n digits (n <= 0: shortest).
constexpr size_t Dtoa_MinimumBuffer(int n) { return static_cast<size_t>(n > 0 ? n : 0) + 10; }

// Writes the text of *x into buffer and returns a pointer to its terminating zero; null when the
// buffer is smaller than Dtoa_MinimumBuffer(n) or the text does not fit. n <= 0 gives the shortest
// round-trip digits, else at most n significant digits. Exponent notation is used when the
// decimal point position p (the value is 0.d1...dk x 10^p) is below -5 or beyond k + 20.
char* Dtoa_FormatShortest(char* buffer, const double* x, int n, size_t size);
