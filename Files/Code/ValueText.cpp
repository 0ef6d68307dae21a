// Text form of values.
#include "Files/Code/ValueText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/CodeSeams.h"
#include "Files/Code/RuntimeHooks.h"
#include "Platform/MemoryManager.h"

// A capacity of 0 allocates nothing and leaves base null, which Text() reads as "". Otherwise the
// NUL is written at once, so the text is valid before the first append.
TextBuffer::TextBuffer(size_t initialCapacity) {
    if (initialCapacity == 0) return;
    base = static_cast<char*>(Mem_Alloc(initialCapacity));
    base[0] = '\0';
    capacity = initialCapacity;
}

TextBuffer::~TextBuffer() { Mem_Free(base); }

// Clearing all three fields keeps the destructor away from the text handed out and lets a later
// append start a new block. Returns null if the buffer never allocated.
char* TextBuffer::Release() {
    char* text = base;
    base = nullptr;
    length = capacity = 0;
    return text;
}

// The text must not lie inside the buffer itself: growing may move the block, and memcpy allows no
// overlap.
void TextBuffer_Append(TextBuffer& buffer, const char* text) {
    size_t add = std::strlen(text);
    size_t need = buffer.length + add + 1;
    if (buffer.capacity < need) {
        // With capacity 16, length 10 and 10 more bytes, the need is 21 and the new capacity
        // max(22, 32) = 32.
        size_t grown = std::max(need + 1, buffer.capacity * 2);
        buffer.base = static_cast<char*>(Mem_ReAlloc(buffer.base, grown));
        buffer.capacity = grown;
    }
    std::memcpy(buffer.base + buffer.length, text, add + 1);
    buffer.length += add;
}

namespace {
// The printing guard: each call takes the next visit number; arrays and objects stamped at or
// after the outermost call's number were already printed in it.
uint32_t s_visitCounter = 0;
// If the outermost call takes number 11, nested calls take 12, 13 and so on, and a stamp of 12
// means already printed. The next outermost call starts above them all, so old stamps fall below
// the threshold and need no clearing.
uint32_t s_visitThreshold = 0;
int32_t s_printDepth = 0;

// Copying is deleted because a copy would lower the depth on destruction without having raised it.
struct PrintGuard {
    uint32_t visit;
    PrintGuard() {
        visit = ++s_visitCounter;
        if (s_printDepth == 0) s_visitThreshold = visit;
        ++s_printDepth;
    }
    ~PrintGuard() { --s_printDepth; }
    PrintGuard(const PrintGuard&) = delete;
    PrintGuard& operator=(const PrintGuard&) = delete;
};

void AppendNumber(TextBuffer& buffer, double number) {
    char text[512];  // "%.2f" of the largest double needs 313 bytes
    // Tested first, because NaN fails the range test below and would reach "%.2f".
    if (std::isnan(number)) {
        TextBuffer_Append(buffer, "NaN");
        return;
    }
    // Whole numbers within the int64 range print without decimals.
    if (number > -9223372036854775808.0 && number < 9223372036854775808.0 &&
        static_cast<double>(static_cast<int64_t>(number)) == number) {
        // The range is tested before the cast, since casting a double that does not fit int64 is
        // undefined. Negative zero becomes 0 here and prints "0".
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number));
    } else {
        // Also takes the infinities and whole numbers outside the int64 range.
        std::snprintf(text, sizeof text, "%.2f", number);
    }
    TextBuffer_Append(buffer, text);
}

void AppendArray(TextBuffer& buffer, RefArray* array, uint32_t visit) {
    TextBuffer_Append(buffer, "{ ");
    if (array && array->visitStamp < s_visitThreshold) {
        // Stamped before the elements are printed, so an array that contains itself meets its own
        // stamp and stops.
        array->visitStamp = visit;
        for (int32_t r = 0; r < array->rowCount; ++r) {
            const ArrayRow& row = array->rows[r];
            TextBuffer_Append(buffer, "{ ");
            for (int32_t i = 0; i < row.length; ++i) {
                if (i > 0) TextBuffer_Append(buffer, ",");
                ScriptValue_AppendText(buffer, row.items[i]);
            }
            // Each row, the last included, ends in a comma and a space, so {1, 2} prints as "{ {
            // 1,2 },  }".
            TextBuffer_Append(buffer, " }, ");
        }
    } else {
        TextBuffer_Append(buffer, "undefined");
    }
    TextBuffer_Append(buffer, " }");
}

void AppendObject(TextBuffer& buffer, VLObjectBase* object, uint32_t visit) {
    if (!object) {
        TextBuffer_Append(buffer, "null");
        return;
    }
    // Without a stamp to read, the object is printed each time it is met.
    if (uint32_t* stamp = JS_ObjectVisitStamp(object)) {
        if (*stamp >= s_visitThreshold) return;
        *stamp = visit;
    }
    // The text belongs to this function once returned and is freed after copying; null adds
    // nothing.
    if (char* text = g_RuntimeHooks.objectToStringText(object)) {
        TextBuffer_Append(buffer, text);
        Mem_Free(text);
    }
}
}  // namespace

void ScriptValue_AppendText(TextBuffer& buffer, const ScriptValue& value) {
    PrintGuard guard;
    char text[64];
    switch (value.Kind()) {
        case VALUE_REAL: AppendNumber(buffer, value.real); break;
        case VALUE_STRING:
            if (value.str && value.str->text) TextBuffer_Append(buffer, value.str->text);
            break;
        case VALUE_ARRAY: AppendArray(buffer, value.arr, guard.visit); break;
        case VALUE_PTR:
            std::snprintf(text, sizeof text, "%p", value.ptr);
            TextBuffer_Append(buffer, text);
            break;
        case VALUE_UNDEFINED: TextBuffer_Append(buffer, "undefined"); break;
        case VALUE_OBJECT: AppendObject(buffer, value.obj, guard.visit); break;
        case VALUE_INT32:
            std::snprintf(text, sizeof text, "%d", value.v32);
            TextBuffer_Append(buffer, text);
            break;
        case VALUE_INT64:
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value.v64));
            TextBuffer_Append(buffer, text);
            break;
        // Bools are stored in real, and a result such as true + 1 holds 2, so anything but zero
        // prints "1".
        case VALUE_BOOL: TextBuffer_Append(buffer, value.real == 0.0 ? "0" : "1"); break;
        // Error_Fatal returns while errors are probed quietly; nothing is appended then.
        case VALUE_UNSET: Error_Fatal("STRING argument is unset"); break;
        default: break;
    }
}

// The capacity is only a starting size for the working buffer, with 16 in place of 0; the buffer
// grows as needed and frees itself on return.
char* ScriptValue_ToNewText(const ScriptValue& value, size_t initialCapacity) {
    TextBuffer buffer(initialCapacity > 0 ? initialCapacity : 16);
    ScriptValue_AppendText(buffer, value);
    // Shrink to the text: a fresh block of exactly its length plus 1.
    auto* text = static_cast<char*>(Mem_Alloc(buffer.length + 1));
    std::memcpy(text, buffer.Text(), buffer.length + 1);
    return text;
}
