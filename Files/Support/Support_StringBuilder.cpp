#include "Files/Support/Support_StringBuilder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Files/Support/Support_UTF8.h"
#include "Platform/MemoryManager.h"
#include "Files/Support/Support_StringLimit.h"

char* StringBuilder::Reserve(int32_t n) {
    if (n < 0) n = 0;
    if (capacity - length < n + 1) {
        // 64-bit arithmetic: the growth of a large text must not wrap around.
        int64_t grown = (capacity > 0 ? capacity : n) * 3 / 2;
        int64_t least = (static_cast<int64_t>(length) + n + 1) * 3 / 2;
        if (grown < least) grown = least;
        // The growth margin stops at the largest capacity; what is needed always fits.
        if (grown > INT32_MAX) grown = std::max<int64_t>(INT32_MAX, static_cast<int64_t>(length) + n + 1);
        auto* block = static_cast<char*>(Mem_Alloc(static_cast<size_t>(grown)));
        if (text) std::memcpy(block, text, static_cast<size_t>(capacity));
        Mem_Free(text);
        text = block;
        capacity = static_cast<int32_t>(grown);
    }
    return text + length;
}

void StringBuilder::AppendBytes(const char* bytes, int32_t count) {
    if (count <= 0) {
        Reserve(0);
        return;
    }
    // A text longer than a string holds is refused (the refusal is reported), and the builder keeps
    // what it has.
    if (!String_LengthAllowed(static_cast<uint64_t>(length) + static_cast<uint64_t>(count))) return;
    char* end = Reserve(count);
    std::memcpy(end, bytes, static_cast<size_t>(count));
    length += count;
    text[length] = '\0';
}

void StringBuilder::Append(const char* addition) {
    AppendBytes(addition, addition ? static_cast<int32_t>(std::strlen(addition)) : 0);
}

void StringBuilder::AppendChar(uint32_t codePoint) {
    if (!String_LengthAllowed(static_cast<uint64_t>(length) + 4)) return;
    char* end = Reserve(4);
    UTF8_EncodeChar(&end, codePoint);
    length = static_cast<int32_t>(end - text);
    text[length] = '\0';
}

char* StringBuilder::Release() {
    Reserve(0);  // an empty builder still hands out a text
    char* out = text;
    text = nullptr;
    capacity = 0;
    length = 0;
    return out;
}

void StringBuilder::Free() {
    Mem_Free(text);
    text = nullptr;
    capacity = 0;
    length = 0;
}
