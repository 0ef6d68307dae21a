/*
 * Converts bytes to Base64 text and back, and turns UTF-8 text into 16-bit units. Both Base64
 * directions share one alphabet: the encoder indexes it, while the decoder reverses it by
 * character ranges. The two text functions walk their input through the same code point decoder,
 * so a unit count taken first fits the conversion that follows. No state is kept between calls,
 * and the caller owns the output buffers.
 */
#include "Files/Support/Support_Base64.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The character's index in the alphabet, or -1 (also for '=').
int AlphabetIndex(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes one code point and advances; lenient: a byte that starts no sequence is its own value.
uint32_t DecodeCodePoint(const uint8_t*& at) {
    // Example: 0xC3 0xA9 has a two-byte lead, so value starts as 3 and becomes (3 << 6) | 0x29 =
    // 0xE9.
    uint8_t lead = *at++;
    int extra;
    uint32_t value;
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else {
        return lead;
    }
    // The test of *at stops a truncated sequence at the NUL without consuming it, so callers that
    // loop until NUL still see the end of the text.
    for (int i = 0; i < extra && *at; ++i) value = (value << 6) | (*at++ & 0x3F);
    return value;
}

}  // namespace

size_t Base64_EncodedSize(size_t length) { return 4 * ((length + 2) / 3) + 1; }

void Base64_Encode(const void* bytes, size_t length, char* output) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    char* out = output;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }
    // One or two bytes may remain. A single 'a' (0x61) gives indices 24 and 16, thus "YQ", and two
    // '=' complete the group.
    size_t left = length - i;
    if (left > 0) {
        uint32_t group = in[i] << 16;
        if (left == 2) group |= in[i + 1] << 8;
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
}

size_t Base64_Decode(const char* text, size_t capacity, uint8_t* output, bool terminate) {
    // Bytes may be written at indices below the room: capacity − 1 leaves space for the NUL.
    size_t room = capacity;
    // A capacity of 0 must be tested first, since subtracting 1 from an unsigned zero would wrap
    // to a huge room.
    if (terminate) room = capacity > 0 ? capacity - 1 : 0;
    size_t written = 0;
    auto put = [&](int value) {
        // Bytes beyond the room are dropped while the loop runs on. The cast keeps the low 8 bits,
        // which discards the high bits that the shifts below leave in the value.
        if (written < room) output[written++] = static_cast<uint8_t>(value);
    };

    int group[4];
    int filled = 0;
    for (const char* at = text; *at; ++at) {
        int index = AlphabetIndex(*at);
        if (index < 0) break;
        group[filled++] = index;
        if (filled == 4) {
            put((group[0] << 2) + ((group[1] >> 4) & 3));
            put((group[1] << 4) + ((group[2] >> 2) & 15));
            put((group[2] << 6) + group[3]);
            filled = 0;
        }
    }
    // Two leftover characters carry one byte and three carry two; a single one holds just 6 bits
    // and gives nothing.
    if (filled >= 2) put((group[0] << 2) + ((group[1] >> 4) & 3));
    if (filled == 3) put((group[1] << 4) + ((group[2] >> 2) & 15));
    // The byte kept free is where the NUL goes, also when the bytes filled the rest.
    if (terminate && written < capacity) output[written] = 0;
    return written;
}

size_t Base64_DecodedSize(const char* text) {
    size_t length = std::strlen(text);
    if (length == 0) return 0;
    // Only the last group is inspected; the groups before it count as three bytes apiece. For
    // "YWJjZA==" rounded is 8, so size starts at 3, and the loop from index 5 adds one for 'A' and
    // stops at '='.
    size_t rounded = (length + 3) & ~size_t{3};
    size_t size = 3 * (rounded - 4) / 4;
    for (size_t i = rounded - 3; i < length && AlphabetIndex(text[i]) >= 0; ++i) ++size;
    return size;
}

size_t Text_UTF16UnitCount(const char* text) {
    size_t units = 0;
    for (const auto* at = reinterpret_cast<const uint8_t*>(text); *at;) units += DecodeCodePoint(at) >= 0x10000 ? 2 : 1;
    return units;
}

size_t Text_ToUTF16Units(const char* text, size_t unitCount, uint16_t* output) {
    size_t written = 0;
    for (const auto* at = reinterpret_cast<const uint8_t*>(text); *at;) {
        uint32_t code = DecodeCodePoint(at);
        size_t need = code >= 0x10000 ? 2 : 1;
        // A code point that needs two units is never split: when just one unit is left, the
        // conversion ends there.
        if (written + need > unitCount) break;
        output[written++] = static_cast<uint16_t>(code & 0xFFFF);
        if (need == 2) output[written++] = static_cast<uint16_t>(code >> 16);
    }
    output[written] = 0;
    return written;
}
