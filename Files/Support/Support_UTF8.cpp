/*
 * Reads, compares, searches and rebuilds NUL-terminated UTF-8 text by code points. The scanning
 * loops all step through UTF8_DecodeChar, so lengths, positions and comparisons agree on where a
 * character begins, even in malformed text. The functions that produce text give the caller a new
 * memory-manager block through a pointer and free the block it held before. That pointer must
 * therefore start out null or hold such a block.
 */
#include "Files/Support/Support_UTF8.h"

#include <cstring>
#include <cwctype>

#include "Files/Support/Support_StringBuilder.h"
#include "Platform/MemoryManager.h"

namespace {

int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // Tested before the 0x20 bit, which a four-byte lead such as 0xF0 has set as well; the other
    // way round it would count as three bytes.
    if ((lead & 0xF8) == 0xF0) return 4;
    if (lead & 0x20) return 3;
    return 2;
}

// A new memory-manager text holding count bytes of source.
char* CopyBytes(const char* source, size_t count) {
    auto* text = static_cast<char*>(Mem_Alloc(count + 1));
    if (count) std::memcpy(text, source, count);
    text[count] = '\0';
    return text;
}

}  // namespace

// The lead byte supplies the top bits and each continuation byte adds six more. For E2 82 AC, 0xE2
// & 0x0F is 2, adding 0x02 gives 0x82, and adding 0x2C gives 0x20AC.
uint32_t UTF8_DecodeChar(const char** cursor) {
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    const unsigned char lead = p[0];
    const int length = SequenceLength(lead);
    uint32_t codePoint;
    switch (length) {
        case 1: codePoint = lead; break;
        case 2: codePoint = lead & 0x1F; break;
        case 3: codePoint = lead & 0x0F; break;
        default: codePoint = lead & 0x07; break;
    }
    int used = 1;
    // A continuation byte of 0 is the terminator of a truncated sequence: stop before it, so a
    // broken text never makes a loop read past its end.
    for (; used < length && p[used] != 0; ++used) codePoint = (codePoint << 6) | (p[used] & 0x3F);
    *cursor += used;
    return codePoint;
}

// The limits follow from the payload bits: two bytes carry 5 + 6 = 11 bits (below 0x800), three
// carry 4 + 6 + 6 = 16 (below 0x10000).
int UTF8_EncodedSize(uint32_t codePoint) {
    if (codePoint < 0x80) return 1;
    if (codePoint < 0x800) return 2;
    if (codePoint < 0x10000) return 3;
    return 4;
}

// Writes no NUL, and the caller must have room for up to 4 bytes. 0xE9 takes the two-byte case:
// 0xC0 | 3 is C3 and 0x80 | 0x29 is A9.
void UTF8_EncodeChar(char** cursor, uint32_t codePoint) {
    auto* p = reinterpret_cast<unsigned char*>(*cursor);
    switch (UTF8_EncodedSize(codePoint)) {
        case 1:
            p[0] = static_cast<unsigned char>(codePoint);
            *cursor += 1;
            break;
        case 2:
            p[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
            p[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
            *cursor += 2;
            break;
        case 3:
            p[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
            p[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
            p[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
            *cursor += 3;
            break;
        default:
            p[0] = static_cast<unsigned char>(0xF0 | ((codePoint >> 18) & 0x07));
            p[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
            p[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
            p[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
            *cursor += 4;
            break;
    }
}

int32_t UTF8_Length(const char* text) {
    if (!text) return 0;
    int32_t count = 0;
    while (*text) {
        UTF8_DecodeChar(&text);
        ++count;
    }
    return count;
}

// A zero or negative index returns text itself. The test of *text comes before each decode because
// decoding the terminator would move the pointer beyond it.
const char* UTF8_Advance(const char* text, int32_t index) {
    while (index > 0 && *text) {
        UTF8_DecodeChar(&text);
        --index;
    }
    return text;
}

int UTF8_CompareN(const char* a, const char* b, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        uint32_t ca = UTF8_DecodeChar(&a);
        uint32_t cb = UTF8_DecodeChar(&b);
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        // Without this stop, equal texts shorter than n would be read past their terminators. When
        // only one text has ended, its 0 already differs from the other's code point above.
        if (ca == 0) return 0;  // both ended here
    }
    return 0;
}

int UTF8_CompareNoCase(const char* a, const char* b) {
    for (;;) {
        // towlower follows the current C locale, so how letters beyond ASCII compare depends on
        // it.
        auto ca = static_cast<int>(std::towlower(static_cast<wint_t>(UTF8_DecodeChar(&a))));
        auto cb = static_cast<int>(std::towlower(static_cast<wint_t>(UTF8_DecodeChar(&b))));
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
}

const char* UTF8_FindSubstring(const char* text, const char* pattern) {
    if (!text || !pattern || !*pattern) return nullptr;
    // Bounding the comparison by the pattern's length makes a match a prefix test: the rest of the
    // text after the pattern is not looked at.
    const int32_t patternLength = UTF8_Length(pattern);
    for (const char* p = text; *p; UTF8_DecodeChar(&p)) {
        if (UTF8_CompareN(p, pattern, patternLength) == 0) return p;
    }
    return nullptr;
}

// Takes the pattern first, the reverse of UTF8_FindSubstring, and returns an index in code points,
// to be turned into a pointer with UTF8_Advance.
int32_t String_FindPosition(const char* pattern, const char* text) {
    if (!text || !*text || !pattern || !*pattern) return -1;
    const int32_t patternLength = UTF8_Length(pattern);
    int32_t index = 0;
    for (const char* p = text; *p; UTF8_DecodeChar(&p), ++index) {
        if (UTF8_CompareN(p, pattern, patternLength) == 0) return index;
    }
    return -1;
}

const char* String_FindLastOfEither(const char* text, char c1, char c2) {
    if (!text) return nullptr;
    const char* found = nullptr;
    for (const char* p = text; *p;) {
        // Decoding moves p on, so the start of the character is kept for the result.
        const char* at = p;
        uint32_t c = UTF8_DecodeChar(&p);
        if (c == static_cast<unsigned char>(c1) || c == static_cast<unsigned char>(c2)) found = at;
    }
    return found;
}

// The old *out is freed before text is read, so text must not point into it. A negative start
// becomes 0 without shortening count: start -2 with count 3 gives the first three characters.
void String_CopyChars(char** out, const char* text, int32_t start, int32_t count) {
    Mem_Free(*out);
    if (!text || start < 0) start = 0;
    const char* from = text ? UTF8_Advance(text, start) : "";
    const char* to = UTF8_Advance(from, count < 0 ? 0 : count);
    *out = CopyBytes(from, static_cast<size_t>(to - from));
}

void String_AppendAlloc(char** text, const char* addition) {
    size_t oldLength = *text ? std::strlen(*text) : 0;
    size_t addLength = addition ? std::strlen(addition) : 0;
    auto* joined = static_cast<char*>(Mem_Alloc(oldLength + addLength + 1));
    if (oldLength) std::memcpy(joined, *text, oldLength);
    if (addLength) std::memcpy(joined + oldLength, addition, addLength);
    joined[oldLength + addLength] = '\0';
    // Freed only after both copies, so addition may point into the old text.
    Mem_Free(*text);
    *text = joined;
}

void String_Replace(char** out, const char* text, const char* pattern, const char* replacement, bool all) {
    Mem_Free(*out);
    *out = nullptr;
    if (!text) return;
    StringBuilder result;
    const int32_t patternLength = UTF8_Length(pattern);
    const char* rest = text;
    while (*rest) {
        int32_t k = String_FindPosition(pattern, rest);
        if (k < 0) break;
        const char* match = UTF8_Advance(rest, k);
        result.AppendBytes(rest, static_cast<int32_t>(match - rest));
        result.Append(replacement);
        // The search resumes in the source after the match, not in the replacement, so replacing
        // "ab" by "abab" ends. A null replacement appends nothing and so deletes the match.
        rest = UTF8_Advance(match, patternLength);
        if (!all) break;
    }
    result.Append(rest);
    *out = result.Release();
}
