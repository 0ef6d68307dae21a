#pragma once
// Reading numbers and flags from script text. A text counts as read when at least one character was
// used, so "42abc" reads as 42 and a text without a leading number fails.

#include <cstddef>
#include <cstdint>

// A decimal number at the start (strtod rules) gives number > 0.5; else "true"/"false" in any case.
bool String_ToBool(const char* text, bool* out);
bool String_ToReal(const char* text, double* out);
bool String_ToInt32(const char* text, int32_t* out);  // base 10, saturated to the int32 range
bool String_ToInt64(const char* text, int64_t* out);  // base 10
size_t String_LengthBounded(const char* text, size_t limit);
// Writes the base-10 text of value into buffer (at least 12 bytes); returns buffer.
char* Int_ToDecimalText(int32_t value, char* buffer);
// The call-stack text stored in the object model's error objects: always empty here.
const char* Error_CallStackText();

// Checked readers: *failed is cleared first and set when nothing was read; when reportErrors is
// set the failure is also a fatal script error. The parsed value (0 on failure) is returned.
bool String_ToBoolChecked(const char* text, bool reportErrors, bool* failed);
double String_ToRealChecked(const char* text, bool reportErrors, bool* failed);
int64_t String_ToInt64Checked(const char* text, bool reportErrors, bool* failed);
