#pragma once
// Decimal text to double, independent of the user's locale: the decimal point is always ".",
// whatever LC_NUMERIC the process runs under.

// As strtod in the "C" locale: reads the longest valid prefix and sets *end after it (to text
// when nothing was read). end may be null.
double HostOs_ParseDecimal(const char* text, char** end);
