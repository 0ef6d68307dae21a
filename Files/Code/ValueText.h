#pragma once
// The text form of script values: what string(), show_debug_message, string arguments of built-ins
// and error messages print.

#include <cstddef>

#include "Files/Code/ScriptValue.h"

// A growable NUL-terminated text from the memory manager. Appending may move the buffer.
struct TextBuffer {
    char* base = nullptr;
    size_t length = 0;    // bytes in use, without the NUL
    size_t capacity = 0;  // bytes allocated

    TextBuffer() = default;
    explicit TextBuffer(size_t initialCapacity);
    ~TextBuffer();
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    const char* Text() const { return base ? base : ""; }
    // Hands the text over to the caller, who frees it with Mem_Free; the buffer becomes empty.
    char* Release();
};

// Appends a NUL-terminated text; grows to the larger of the need plus 1 and twice the capacity.
void TextBuffer_Append(TextBuffer& buffer, const char* text);
// Appends the value's text form. Arrays and objects already printed within the same outermost
// call print as "undefined" (arrays) or nothing (objects), which also ends cycles.
void ScriptValue_AppendText(TextBuffer& buffer, const ScriptValue& value);
// The text form as a new text of exactly its length plus 1; the caller frees it with Mem_Free.
char* ScriptValue_ToNewText(const ScriptValue& value, size_t initialCapacity);
