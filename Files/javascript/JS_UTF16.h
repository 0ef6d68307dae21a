#pragma once
// The UTF-16 view of the runner's UTF-8 texts: String objects keep one beside their value and the
// position-based String methods count and search in its code units.

#include <cstddef>
#include <cstdint>

#include "Files/Code/ScriptValue.h"

// The next code point of a UTF-8 text; the cursor advances past its bytes (continuation bytes are
// not validated).
uint32_t UTF8_DecodeNext(const char** cursor);

class C_UTF16String : public ScriptOwnedObject {
public:
    explicit C_UTF16String(const char* text);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    // The first index at or after start where the search units occur, or -1. An empty search
    // gives min(start, count).
    int32_t IndexOf(const C_UTF16String& search, int32_t start) const;

    uint16_t* units = nullptr;  // no terminating zero
    int32_t count = 0;
};

// Append to a zero-terminated text that the caller has sized; each returns the bytes written
// including the zero.
size_t CString_AppendChar(char* text, char character);
size_t CString_Append(char* text, const char* addition);
