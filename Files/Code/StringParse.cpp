// Number and flag readers over the C library's strtod/strtol family.
#include "Files/Code/StringParse.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Files/Base/ErrorReport.h"
#include "Files/Support/Support_Various.h"

bool String_ToReal(const char* text, double* out) {
    *out = 0.0;
    if (!text) return false;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    // strtod leaves end at the start when it could use no character, which tells a failure from a
    // genuine 0.
    if (end == text) return false;
    *out = value;
    return true;
}

bool String_ToInt64(const char* text, int64_t* out) {
    *out = 0;
    if (!text) return false;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (end == text) return false;
    *out = value;
    return true;
}

bool String_ToInt32(const char* text, int32_t* out) {
    int64_t wide;
    bool read = String_ToInt64(text, &wide);
    // A failed read leaves wide at 0, so the clamp is harmless then. 3000000000 becomes
    // 2147483647, and the call still counts as read.
    if (wide > INT32_MAX) wide = INT32_MAX;
    if (wide < INT32_MIN) wide = INT32_MIN;
    *out = static_cast<int32_t>(wide);
    return read;
}

bool String_ToBool(const char* text, bool* out) {
    *out = false;
    if (!text) return false;
    double number;
    // Numbers are tried before words: "0.5" reads as false, "0.51" and "2" as true, and "-1" as
    // false. Only a text without a leading number reaches the word comparisons.
    if (String_ToReal(text, &number)) {
        *out = number > 0.5;
        return true;
    }
    if (Text_CompareAsciiNoCase(text, "true") == 0) {
        *out = true;
        return true;
    }
    // *out is already false, so only the success of the read is left to decide.
    return Text_CompareAsciiNoCase(text, "false") == 0;
}

// Reads at most limit bytes, so the text needs no NUL within them.
size_t String_LengthBounded(const char* text, size_t limit) {
    size_t n = 0;
    while (n < limit && text[n] != '\0') ++n;
    return n;
}

char* Int_ToDecimalText(int32_t value, char* buffer) {
    // The longest result, "-2147483648", takes 11 characters and the NUL, which fills the 12 bytes
    // exactly.
    std::snprintf(buffer, 12, "%d", value);
    return buffer;
}

const char* Error_CallStackText() { return ""; }

bool String_ToBoolChecked(const char* text, bool reportErrors, bool* failed) {
    bool value = false;
    *failed = !String_ToBool(text, &value);
    // A null text fails the read too and is reported as an empty string, since %s must not receive
    // null.
    if (*failed && reportErrors) Error_Fatal("unable to convert string \"%s\" to bool", text ? text : "");
    return value;
}

double String_ToRealChecked(const char* text, bool reportErrors, bool* failed) {
    double value = 0.0;
    *failed = !String_ToReal(text, &value);
    if (*failed && reportErrors) Error_Fatal("unable to convert string \"%s\" to float", text ? text : "");
    return value;
}

int64_t String_ToInt64Checked(const char* text, bool reportErrors, bool* failed) {
    int64_t value = 0;
    *failed = !String_ToInt64(text, &value);
    // *failed is written before the report, so it is set even if the error call does not come
    // back.
    if (*failed && reportErrors) Error_Fatal("unable to convert string \"%s\" to int64", text ? text : "");
    return value;
}
