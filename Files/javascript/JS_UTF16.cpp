/*
 * Turns UTF-8 text into an owned array of UTF-16 code units, searches it by unit index, and
 * appends to zero-terminated byte texts in place. The constructor decodes the text twice through
 * UTF8_DecodeNext, first to size the array and then to fill it. IndexOf compares those units, so a
 * position counts a surrogate pair as two.
 */
#include "Files/javascript/JS_UTF16.h"

#include <cstring>

#include "Files/Support/Support_UTF8.h"
#include "Platform/MemoryManager.h"

uint32_t UTF8_DecodeNext(const char** cursor) { return UTF8_DecodeChar(cursor); }

C_UTF16String::C_UTF16String(const char* text) {
    if (!text) text = "";
    int32_t n = 0;
    for (const char* at = text; *at;) n += UTF8_DecodeNext(&at) > 0xFFFF ? 2 : 1;
    count = n;
    units = static_cast<uint16_t*>(Mem_Alloc(2 * static_cast<size_t>(n > 0 ? n : 1)));
    int32_t i = 0;
    for (const char* at = text; *at && i < n;) {
        const uint32_t c = UTF8_DecodeNext(&at);
        if (c < 0x10000) {
            units[i++] = static_cast<uint16_t>(c);
        } else {
            // U+1F600 becomes 0xD83D, 0xDE00: 0xF600 >> 10 is 0x3D, and the low ten bits are
            // 0x200.
            units[i++] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
            if (i < n) units[i++] = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
        }
    }
}

C_UTF16String::~C_UTF16String() { Mem_Free(units); }

int32_t C_UTF16String::IndexOf(const C_UTF16String& search, int32_t start) const {
    if (start < 0) start = 0;
    if (search.count == 0) return start < count ? start : count;
    if (start >= count) return -1;
    for (int32_t a = start; a + search.count <= count; ++a) {
        if (std::memcmp(units + a, search.units, 2 * static_cast<size_t>(search.count)) == 0) return a;
    }
    return -1;
}

size_t CString_AppendChar(char* text, char character) {
    char* end = text + std::strlen(text);
    end[0] = character;
    end[1] = '\0';
    return 2;
}

size_t CString_Append(char* text, const char* addition) {
    if (!addition) addition = "";
    const size_t length = std::strlen(addition);
    // Copies the zero too; memcpy requires that addition does not overlap the bytes written.
    std::memcpy(text + std::strlen(text), addition, length + 1);
    return length + 1;
}
