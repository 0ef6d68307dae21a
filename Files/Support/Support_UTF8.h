#pragma once
// UTF-8 routines shared by the whole runner: script strings, text drawing, file names and
// keyboard text. Script positions count code points, not bytes.
//
// Decoding trusts the lead byte for the length of a sequence (below 0x80: 1 byte; lead & 0xF8 ==
// 0xF0: 4; else lead & 0x20: 3; else 2) and does not validate continuation bytes, except that it
// never steps over a NUL: a sequence cut short by the end of the text ends at the terminator.

#include <cstdint>

// Decodes the code point at *cursor and advances the cursor past it. The terminating NUL decodes
// as 0 and the cursor still moves past it, so loops stop at the terminator or a counted length.
uint32_t UTF8_DecodeChar(const char** cursor);
// Writes the code point as 1 to 4 bytes (the 4-byte lead keeps bits 18 to 20) and advances.
void UTF8_EncodeChar(char** cursor, uint32_t codePoint);
// Bytes UTF8_EncodeChar writes for the code point.
int UTF8_EncodedSize(uint32_t codePoint);
// Number of code points; 0 for null.
int32_t UTF8_Length(const char* text);
// The byte offset of character index `index` (clamped to the end of the text).
const char* UTF8_Advance(const char* text, int32_t index);

// Compares at most n code points; 0 when equal over them (or both end at the same place), else the
// difference of the first differing code points.
int UTF8_CompareN(const char* a, const char* b, int32_t n);
// The same over whole texts, each code point lower-cased first.
int UTF8_CompareNoCase(const char* a, const char* b);
// The first place in text where the pattern's code points follow; null when none (or either is
// null or the pattern is empty).
const char* UTF8_FindSubstring(const char* text, const char* pattern);

// 0-based character index of the first occurrence of pattern in text; -1 when either is null or
// empty or there is none.
int32_t String_FindPosition(const char* pattern, const char* text);
// The last character of text equal to c1 or c2 (ASCII), scanning whole characters; null if none.
const char* String_FindLastOfEither(const char* text, char c1, char c2);
// *out (freed first with Mem_Free) becomes a new text of at most count characters of text from
// character start on; empty when start lies at or past the end.
void String_CopyChars(char** out, const char* text, int32_t start, int32_t count);
// *text becomes a new allocation of the old text followed by addition; the old one is freed.
void String_AppendAlloc(char** text, const char* addition);
// *out becomes the text with the first (or every) occurrence of pattern replaced; null for a null
// text. An empty or null pattern is never found.
void String_Replace(char** out, const char* text, const char* pattern, const char* replacement, bool all);
