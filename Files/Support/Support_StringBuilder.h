#pragma once
// A growable NUL-terminated text that runner code builds piece by piece (the hash-to-newline
// conversion, code listings, messages). Plain data: it holds memory-manager blocks and is freed
// explicitly with Free, or its text handed over with Release.

#include <cstdint>

struct StringBuilder {
    char* text = nullptr;
    int32_t capacity = 0;  // bytes allocated
    int32_t length = 0;    // bytes in use, without the NUL

    // Makes room for n more bytes and the NUL; returns the end of the text, where they go. When
    // fewer than n + 1 bytes are free the capacity becomes 1.5 × (capacity, or n when 0), and at
    // least 1.5 × (length + n).
    char* Reserve(int32_t n);
    void Append(const char* addition);
    void AppendBytes(const char* bytes, int32_t count);
    // Appends the UTF-8 encoding of a code point.
    void AppendChar(uint32_t codePoint);
    // The text so far ("" before anything was appended).
    const char* Text() const { return text ? text : ""; }
    // Hands the text to the caller (free with Mem_Free; never null) and empties the builder.
    char* Release();
    // Frees the data; data, capacity and length become 0.
    void Free();
};
