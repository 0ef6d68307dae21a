/*
 * Stateless helpers that round numbers up to a power of two, compare and narrow text, and rewrite
 * '#' line breaks in place.
 */
#include "Files/Support/Support_Various.h"

#include "Files/Support/Support_UTF8.h"
#include "Platform/MemoryManager.h"

// Copies the highest set bit of n - 1 into every lower bit, then adds 1: 1000 gives 999, then
// 1023, then 1024. Subtracting first keeps an exact power unchanged. For 0 the subtraction wraps
// to all ones and the addition wraps back to 0.
uint32_t NextPowerOfTwo(uint32_t n) {
    uint32_t v = n - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

int Text_CompareAsciiNoCase(const char* a, const char* b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : static_cast<int>(c); };
    for (;; ++a, ++b) {
        const int ca = lower(static_cast<unsigned char>(*a));
        const int cb = lower(static_cast<unsigned char>(*b));
        // Equal bytes that are 0 mean both texts ended; a text that ends first differs here by its
        // 0 and sorts lower.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

int32_t Text_ConvertHashNewlines(char* text, bool newerModel) {
    if (!text) return 0;
    if (newerModel) return UTF8_Length(text);
    // The rewritten text is never longer than the original, so writing trails reading.
    const char* read = text;
    char* write = text;
    char* previousStart = nullptr;  // where the last written character begins
    uint32_t previous = 0;
    int32_t count = 0;
    while (*read) {
        uint32_t c = UTF8_DecodeChar(&read);
        if (c == '#' && previous == '\\') {
            *previousStart = '#';  // the backslash becomes the '#'; already counted
            // Ends the escape, so that in \## only the first '#' is literal and the second becomes
            // a line feed.
            previous = '#';
            continue;
        }
        previousStart = write;
        UTF8_EncodeChar(&write, c == '#' ? '\n' : c);
        previous = c == '#' ? '\n' : c;
        ++count;
    }
    *write = '\0';
    return count;
}

char* Text_AsciiFromWide(const uint16_t* text) {
    if (!text) return nullptr;
    size_t length = 0;
    while (text[length]) ++length;
    auto* out = static_cast<char*>(Mem_Alloc(length + 1));
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(text[i] & 0xFF);
    out[length] = '\0';
    return out;
}

bool Stub_ReturnFalse() { return false; }
