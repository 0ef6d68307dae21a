#include "Files/File/HalfFloat.h"

#include <cstring>

uint16_t Half_FromFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;

    if (magnitude > 0x7F800000u) return 0x7E00;           // NaN
    if (magnitude >= 0x477FF000u) return sign | 0x7C00;   // 65520 and above: infinity
    if (magnitude >= 0x38800000u) {                       // a normal half (2^-14 and up)
        uint32_t half = (magnitude - 0x38000000u) >> 13;  // rebias 127 -> 15
        if (magnitude & 0x1000u) ++half;                  // half up; may carry into the exponent
        return static_cast<uint16_t>(sign | half);
    }
    // A subnormal half: value = m * 2^-24.
    const uint32_t exponent = magnitude >> 23;
    if (exponent == 0) return sign;  // float subnormals are far below 2^-25
    const uint32_t mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
    const uint32_t shift = 126 - exponent;  // at least 14
    if (shift > 24) return sign;
    uint32_t half = mantissa >> shift;
    if (mantissa & (1u << (shift - 1))) ++half;
    return static_cast<uint16_t>(sign | half);
}

float Half_ToFloat(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0x1F) {
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else if (exponent != 0) {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        // Normalise the subnormal: shift until the implicit bit appears.
        uint32_t e = 113;
        while (!(mantissa & 0x400u)) {
            mantissa <<= 1;
            --e;
        }
        bits = sign | (e << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}
