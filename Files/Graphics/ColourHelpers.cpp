/*
 * Makes alpha bytes and blends colour words channel by channel, with no shared state.
 */
#include "Files/Graphics/ColourHelpers.h"

#include <cmath>

int Colour_AlphaToByte(double alpha) {
    if (!(alpha > 0.0)) alpha = 0.0;  // NaN as well
    if (alpha > 1.0) alpha = 1.0;
    // Truncation makes 0.5 give 127, not 128.
    return static_cast<int>(alpha * 255.0);
}

uint32_t Colour_WithAlpha(uint32_t colour, uint32_t alphaByte) { return alphaByte << 24 | (colour & 0xFFFFFFu); }

uint32_t Colour_Lerp(uint32_t a, uint32_t b, double t) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double from = static_cast<double>((a >> shift) & 0xFF), to = static_cast<double>((b >> shift) & 0xFF);
        // lround sends halves away from zero: 1 to 0 at 0.5 gives 1, where Colour_Merge gives 0.
        long channel = std::lround(from * (1.0 - t) + to * t);
        // t outside 0..1 extrapolates; the byte saturates rather than wrapping into a neighbour.
        if (channel < 0) channel = 0;
        if (channel > 255) channel = 255;
        result |= static_cast<uint32_t>(channel) << shift;
    }
    return result;
}
