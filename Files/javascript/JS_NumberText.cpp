/*
 * Turns a double into script text. NaN, the infinities and both zeros are written directly; other
 * values are laid out from their decimal digits. DigitsOf leaves the rounding to std::to_chars and
 * takes the digits and the point position out of its scientific text, and those two decide between
 * plain and exponent layout. Put and PutZeros advance one shared write position and refuse a piece
 * that would pass the end, which makes the whole call return null.
 */
#include "Files/javascript/JS_NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The decimal digits of |x| (no sign, point or trailing zeros) and the point position p.
struct Digits {
    char text[32];
    int count = 0;
    int point = 0;
};

// 1234.5 leaves to_chars as "1.2345e+03", which gives the text "12345", count 5 and point 4,
// meaning 0.12345 x 10^4.
Digits DigitsOf(double x, int n) {
    char scientific[64];
    std::to_chars_result done = n > 0 ? std::to_chars(scientific, scientific + sizeof scientific - 1, std::fabs(x),
                                                      std::chars_format::scientific, n - 1)
                                      : std::to_chars(scientific, scientific + sizeof scientific - 1, std::fabs(x),
                                                      std::chars_format::scientific);
    *done.ptr = '\0';
    // "d[.ddd]e[+-]xx"
    Digits digits;
    const char* c = scientific;
    for (; *c && *c != 'e'; ++c) {
        if (*c >= '0' && *c <= '9' && digits.count < static_cast<int>(sizeof digits.text) - 1)
            digits.text[digits.count++] = *c;
    }
    while (digits.count > 1 && digits.text[digits.count - 1] == '0') --digits.count;
    digits.text[digits.count] = '\0';
    const int exponent = *c == 'e' ? std::atoi(c + 1) : 0;
    digits.point = exponent + 1;
    return digits;
}

// Appends text when it fits before end; false otherwise.
bool Put(char** at, const char* end, const char* text, size_t length) {
    if (static_cast<size_t>(end - *at) < length) return false;
    std::memcpy(*at, text, length);
    *at += length;
    return true;
}

bool PutZeros(char** at, const char* end, int count) {
    if (count <= 0) return true;
    if (end - *at < count) return false;
    std::memset(*at, '0', static_cast<size_t>(count));
    *at += count;
    return true;
}

}  // namespace

char* Dtoa_FormatShortest(char* buffer, const double* x, int n, size_t size) {
    if (size < Dtoa_MinimumBuffer(n)) return nullptr;
    const double value = *x;
    char* at = buffer;
    const char* end = buffer + size - 1;  // room for the terminating zero
    if (std::isnan(value)) {
        std::memcpy(buffer, "NaN", 4);
        return buffer + 3;
    }
    if (std::isinf(value)) {
        // "-Infinity" and its terminator take exactly the ten bytes that the size check guarantees
        // even for n <= 0.
        const char* text = value < 0 ? "-Infinity" : "Infinity";
        std::strcpy(buffer, text);
        return buffer + std::strlen(text);
    }
    if (value == 0.0) {
        const char* text = std::signbit(value) ? "-0" : "0";
        std::strcpy(buffer, text);
        return buffer + std::strlen(text);
    }
    const Digits digits = DigitsOf(value, n);
    const int k = digits.count;
    const int p = digits.point;
    if (size < static_cast<size_t>(k) + 6) return nullptr;
    if (value < 0) *at++ = '-';
    bool fits = true;
    // With one digit the upper limit is 21: 1e20 has p = 21 and stays plain, 1e21 has p = 22 and
    // becomes "1e+21". At the small end 1e-6 has p = -5 and gives "0.000001", while 1e-7 has p =
    // -6 and gives "1e-7".
    if (p < -5 || p > k + 20) {
        fits = Put(&at, end, digits.text, 1);
        if (fits && k > 1) fits = Put(&at, end, ".", 1) && Put(&at, end, digits.text + 1, static_cast<size_t>(k - 1));
        char exponent[16];
        const int e = p - 1;
        int length = std::snprintf(exponent, sizeof exponent, "e%c%d", e < 0 ? '-' : '+', e < 0 ? -e : e);
        fits = fits && Put(&at, end, exponent, static_cast<size_t>(length));
    } else if (p > 0) {
        if (p >= k) {
            fits = Put(&at, end, digits.text, static_cast<size_t>(k)) && PutZeros(&at, end, p - k);
        } else {
            fits = Put(&at, end, digits.text, static_cast<size_t>(p)) && Put(&at, end, ".", 1) &&
                   Put(&at, end, digits.text + p, static_cast<size_t>(k - p));
        }
    } else {
        // 0.05 has the digit "5" and p = -1, so one zero goes between "0." and the digits.
        fits = Put(&at, end, "0.", 2) && PutZeros(&at, end, -p) && Put(&at, end, digits.text, static_cast<size_t>(k));
    }
    // The terminator is written only on success, so after a null the buffer may hold part of a
    // text without one.
    if (!fits) return nullptr;
    *at = '\0';
    return at;
}
