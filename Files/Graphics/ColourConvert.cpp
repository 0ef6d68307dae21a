/*
 * Mixes script colours and converts them to and from HSV. On the way in, Colour_ToHSV swaps red
 * and blue and hands the word to Colour_RGBToHSV; on the way back, Colour_HSVToRGB yields bytes
 * that Colour_FromHSV joins into a colour. Hue, saturation and value stay unrounded floats in
 * between, so rounding waits until channels become bytes.
 */
#include "Files/Graphics/ColourConvert.h"

#include <algorithm>
#include <cmath>

namespace {

float Clamp255(float v) { return std::clamp(v, 0.0f, 255.0f); }

uint8_t UnitToByte(float channel) {
    // Halves round up: 0.5 gives 127.5 + 0.5 = 128. The limits are tested before the cast to a
    // byte.
    float scaled = std::trunc(channel * 255.0f + 0.5f);
    if (scaled > 254.0f) return 255;
    if (scaled < 0.0f) return 0;
    return static_cast<uint8_t>(scaled);
}

}  // namespace

uint32_t Colour_Merge(uint32_t a, uint32_t b, float t) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        float from = static_cast<float>((a >> shift) & 0xFF), to = static_cast<float>((b >> shift) & 0xFF);
        // nearbyint rounds halves to even under the default rounding mode.
        long channel = static_cast<long>(std::nearbyint(from * (1.0f - t) + to * t));
        // A weight outside 0..1 can leave the byte range; the mask stores -1 as 0xFF and keeps it
        // out of the next channel.
        result |= (static_cast<uint32_t>(channel) & 0xFFu) << shift;
    }
    return result;
}

ColourHSV Colour_ClampHSV(float hue, float saturation, float value) {
    return {Clamp255(hue), Clamp255(saturation), Clamp255(value)};
}

ColourBytes Colour_HSVToRGB(const ColourHSV& hsv) {
    float s = hsv.saturation / 255.0f, v = hsv.value / 255.0f;
    float r = v, g = v, b = v;
    if (s != 0.0f) {
        float h = hsv.hue * 360.0f / 255.0f;
        // Left at 360, the hue would reach the default case with f = 0 and turn pure red into
        // magenta.
        if (h == 360.0f) h = 0.0f;
        h /= 60.0f;
        // The sector 0..5 and the position within it. Hue 85 is 120°, so i = 2 and f = 0; at full
        // saturation and value p and t are 0, which gives green.
        int i = static_cast<int>(h);
        float f = h - static_cast<float>(i);
        float p = (1.0f - s) * v, q = (1.0f - f * s) * v, t = (1.0f - (1.0f - f) * s) * v;
        switch (i) {
            case 0: r = v, g = t, b = p; break;
            case 1: r = q, g = v, b = p; break;
            case 2: r = p, g = v, b = t; break;
            case 3: r = p, g = q, b = v; break;
            case 4: r = t, g = p, b = v; break;
            default: r = v, g = p, b = q; break;
        }
    }
    return Colour_StoreBytes(UnitToByte(r), UnitToByte(g), UnitToByte(b));
}

uint32_t Colour_FromHSV(const ColourHSV& hsv) {
    ColourBytes rgb = Colour_HSVToRGB(hsv);
    return static_cast<uint32_t>(rgb.bytes[0]) << 16 | static_cast<uint32_t>(rgb.bytes[1]) << 8 | rgb.bytes[2];
}

ColourHSV Colour_RGBToHSV(uint32_t packed) {
    float r = static_cast<float>((packed >> 16) & 0xFF) / 255.0f;
    float g = static_cast<float>((packed >> 8) & 0xFF) / 255.0f;
    float b = static_cast<float>(packed & 0xFF) / 255.0f;
    float max = std::max({r, g, b}), min = std::min({r, g, b});
    float delta = max - min;
    float value = max;
    float saturation = max != 0.0f ? delta / max : 0.0f;
    float hue = 0.0f;
    // Greys and black have a delta of 0: their hue stays 0 and the division is avoided.
    if (saturation != 0.0f) {
        if (r == max) {
            hue = (g - b) * 60.0f / delta;
        } else if (g == max) {
            hue = (b - r) * 60.0f / delta + 120.0f;
        } else {
            hue = (r - g) * 60.0f / delta + 240.0f;
        }
        // Magenta gives (0 - 1) * 60 / 1 = -60 in the red branch, which becomes 300.
        if (hue < 0.0f) hue += 360.0f;
    }
    return Colour_ClampHSV(hue * 255.0f / 360.0f, saturation * 255.0f, value * 255.0f);
}

ColourHSV Colour_ToHSV(uint32_t colour) {
    // Swaps red and blue: 0x336699 becomes 0x996633.
    uint32_t packed = (colour & 0xFFu) << 16 | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
    return Colour_RGBToHSV(packed);
}

ColourBytes Colour_StoreBytes(int red, int green, int blue) {
    ColourBytes out;
    // The casts keep the low 8 bits, so 256 is stored as 0.
    out.bytes[2] = static_cast<uint8_t>(red);
    out.bytes[1] = static_cast<uint8_t>(green);
    out.bytes[0] = static_cast<uint8_t>(blue);
    return out;
}

uint32_t Colour_PackBytes(const ColourBytes& bytes) {
    return static_cast<uint32_t>(bytes.bytes[0]) << 16 | static_cast<uint32_t>(bytes.bytes[1]) << 8 | bytes.bytes[2];
}
