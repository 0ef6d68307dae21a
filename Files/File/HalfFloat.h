#pragma once
// IEEE 754 binary16 conversions for the buffer_f16 data type.

#include <cstdint>

// Rounds the 13 dropped mantissa bits half up (away from zero in magnitude); magnitudes of 65520
// and above give infinity, tiny values subnormals or zero, NaN gives 0x7E00; the sign is kept.
uint16_t Half_FromFloat(float value);
// The exact widening (subnormals, infinities and NaN included).
float Half_ToFloat(uint16_t half);
