// The string built-ins of the "Math.." group. Positions from scripts are 1-based and count
// characters (code points), not bytes, except in the functions named after bytes.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ValueText.h"
#include "Files/Code/StringShape.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Function/Function_Math.h"
#include "Files/Support/Support_Locale.h"
#include "Files/Support/Support_Math.h"
#include "Files/Support/Support_StringBuilder.h"
#include "Files/Support/Support_UTF8.h"
#include "Platform/MemoryManager.h"
#include "Files/Support/Support_StringLimit.h"
#include "Files/Function/Function_MathValues.h"

#define BUILTIN(name) \
    void name(ScriptValue& result, CInstance*, CInstance*, [[maybe_unused]] int argc, ScriptValue* args)

// The widest field and the most decimals string_format prints: its field width and precision come
// from the script, and the text is sized from them.
constexpr int32_t kStringFormatLimit = 100000;

namespace {

// A new memory-manager text of count bytes from source.
char* CopyBytes(const char* source, size_t count) {
    auto* text = static_cast<char*>(Mem_Alloc(count + 1));
    if (count) std::memcpy(text, source, count);
    text[count] = '\0';
    return text;
}

void SetStringBytes(ScriptValue& result, const char* bytes, size_t count) { Result_SetBytes(result, bytes, count); }

// The bytes of the one character at `at` (none at the end of the text).
size_t CharacterBytes(const char* at, const StringShape& shape) {
    if (!*at) return 0;
    if (shape.ascii) return 1;
    const char* next = at;
    UTF8_DecodeChar(&next);
    return static_cast<size_t>(next - at);
}

// ---- measuring and reading --------------------------------------------------------------------

BUILTIN(F_StringLength) { Result_SetReal(result, ShapedText_Argument(args, 0).shape.chars); }
BUILTIN(F_StringByteLength) { Result_SetReal(result, static_cast<double>(std::strlen(VLGetString(args, 0)))); }

// Character positions are found from the place the text's record remembers (StringShape.h), so a
// script reading every character of a text by index reads it once, not once a character.
BUILTIN(F_StringCharAt) {
    ShapedText text = ShapedText_Argument(args, 0);
    int32_t index = std::max(VLGetInt32(args, 1) - 1, 0);
    const char* at = text.Place(index);
    const size_t bytes = CharacterBytes(at, text.shape);
    StringShape shape;  // one character, or none
    shape.bytes = static_cast<int32_t>(bytes);
    shape.chars = bytes ? 1 : 0;
    shape.ascii = bytes == 0 || static_cast<unsigned char>(*at) < 0x80;
    shape.canonical = shape.ascii || text.shape.canonical;
    Result_SetBytes(result, at, bytes, &shape);
}

BUILTIN(F_StringOrdAt) {
    ShapedText text = ShapedText_Argument(args, 0);
    int32_t index = std::max(VLGetInt32(args, 1) - 1, 0);
    const char* at = text.Place(index);
    Result_SetReal(result, *at ? static_cast<double>(UTF8_DecodeChar(&at)) : -1.0);
}

BUILTIN(F_StringByteAt) {
    const char* text = VLGetString(args, 0);
    size_t length = std::strlen(text);
    if (length == 0) {
        Result_SetReal(result, 0.0);
        return;
    }
    size_t index = static_cast<size_t>(std::max(VLGetInt32(args, 1) - 1, 0));
    if (index >= length) index = length - 1;
    Result_SetReal(result, static_cast<unsigned char>(text[index]));
}

BUILTIN(F_StringSetByteAt) {
    const char* text = VLGetString(args, 0);
    int32_t position = VLGetInt32(args, 1);
    int32_t byte = VLGetInt32(args, 2);
    size_t length = std::strlen(text);
    char* copy = CopyBytes(text, length);
    if (position < 1 || static_cast<size_t>(position) > length) {
        Error_Report("string_set_byte_at : index beyond end of string", false);
    } else {
        copy[position - 1] = static_cast<char>(byte & 0xFF);
    }
    Result_AdoptString(result, copy);
}

BUILTIN(F_Ord) {
    const char* text = VLGetString(args, 0);
    Result_SetReal(result, *text ? static_cast<double>(UTF8_DecodeChar(&text)) : 0.0);
}

BUILTIN(F_Chr) {
    char bytes[5] = {};
    char* end = bytes;
    uint32_t codePoint = static_cast<uint32_t>(VLGetInt32(args, 0));
    if (codePoint != 0) UTF8_EncodeChar(&end, codePoint);
    SetStringBytes(result, bytes, static_cast<size_t>(end - bytes));
}

BUILTIN(F_AnsiChar) {
    char byte = static_cast<char>(VLGetInt32(args, 0) & 0xFF);
    SetStringBytes(result, &byte, byte ? 1 : 0);
}

BUILTIN(F_String) { Result_AdoptString(result, Math_ValueToText(&args[0])); }

// ---- cutting and joining ------------------------------------------------------------------------

// The place `count` characters after character `start` (the end of the text at most).
const char* PlaceAfter(ShapedText& text, int32_t start, int32_t count) {
    const int64_t end = static_cast<int64_t>(start) + count;
    return text.Place(end >= text.shape.chars ? text.shape.chars : static_cast<int32_t>(end));
}

BUILTIN(F_StringCopy) {
    ShapedText text = ShapedText_Argument(args, 0);
    int32_t start = std::max(VLGetInt32(args, 1), 1) - 1;
    int32_t count = std::max(VLGetInt32(args, 2), 0);
    const char* from = text.Place(start);
    const char* to = PlaceAfter(text, start, count);
    const auto bytes = static_cast<size_t>(to - from);
    if (text.shape.ascii) {
        StringShape shape;
        shape.bytes = static_cast<int32_t>(bytes);
        shape.chars = shape.bytes;
        Result_SetBytes(result, from, bytes, &shape);
        return;
    }
    Result_SetBytes(result, from, bytes);
}

BUILTIN(F_StringDelete) {
    ShapedText text = ShapedText_Argument(args, 0);
    int64_t start = static_cast<int64_t>(VLGetInt32(args, 1)) - 1;
    int32_t count = VLGetInt32(args, 2);
    int32_t length = text.shape.chars;
    if (count <= 0 || start < 0 || start >= length) {
        Result_SetString(result, text.text);
        return;
    }
    const char* from = text.Place(static_cast<int32_t>(start));
    const char* to = PlaceAfter(text, static_cast<int32_t>(start), count);
    StringBuilder out;
    out.AppendBytes(text.text, static_cast<int32_t>(from - text.text));
    out.Append(to);
    Result_AdoptString(result, out.Release());
}

BUILTIN(F_StringInsert) {
    const char* substring = VLGetString(args, 0);
    ShapedText shaped = ShapedText_Argument(args, 1);
    const char* text = shaped.text;
    int32_t index = std::max(VLGetInt32(args, 2) - 1, 0);
    const char* at = shaped.Place(index);  // stops at the end of the text
    StringBuilder out;
    out.AppendBytes(text, static_cast<int32_t>(at - text));
    out.Append(substring);
    out.Append(at);
    Result_AdoptString(result, out.Release());
}

// Two canonical texts are searched byte by byte (StringShape.h): the same first match.
BUILTIN(F_StringPos) {
    ShapedText pattern = ShapedText_Argument(args, 0);
    ShapedText text = ShapedText_Argument(args, 1);
    if (!pattern.shape.canonical || !text.shape.canonical) {
        Result_SetReal(result, String_FindPosition(pattern.text, text.text) + 1);
        return;
    }
    if (pattern.shape.bytes == 0 || text.shape.bytes == 0) {
        Result_SetReal(result, 0.0);
        return;
    }
    const void* found = memmem(text.text, static_cast<size_t>(text.shape.bytes), pattern.text,
                               static_cast<size_t>(pattern.shape.bytes));
    Result_SetReal(result, found ? text.IndexOf(static_cast<const char*>(found)) + 1 : 0);
}

// Overlapping occurrences count: the search resumes one character after the start of each match.
BUILTIN(F_StringCount) {
    const char* substring = VLGetString(args, 0);
    const char* text = VLGetString(args, 1);
    int32_t count = 0;
    if (*substring) {
        const int32_t patternLength = UTF8_Length(substring);
        for (const char* p = text; *p; UTF8_DecodeChar(&p)) {
            if (UTF8_CompareN(p, substring, patternLength) == 0) ++count;
        }
    }
    Result_SetReal(result, count);
}

void Replace(ScriptValue& result, ScriptValue* args, bool all) {
    const char* text = VLGetString(args, 0);
    const char* pattern = VLGetString(args, 1);
    const char* replacement = VLGetString(args, 2);
    char* out = nullptr;
    String_Replace(&out, text, pattern, replacement, all);
    Result_AdoptString(result, out);
}

BUILTIN(F_StringReplace) { Replace(result, args, false); }
BUILTIN(F_StringReplaceAll) { Replace(result, args, true); }

BUILTIN(F_StringRepeat) {
    const char* text = VLGetString(args, 0);
    int32_t count = VLGetInt32(args, 1);
    int32_t length = static_cast<int32_t>(std::strlen(text));
    StringBuilder out;
    // A result longer than a string holds is refused before anything is allocated.
    if (count > 0 && length > 0 && String_LengthAllowed(static_cast<uint64_t>(count) * static_cast<uint64_t>(length))) {
        out.Reserve(count * length);
        for (int32_t i = 0; i < count; ++i) out.AppendBytes(text, length);
    }
    Result_AdoptString(result, out.Release());
}

// ---- case and character classes ---------------------------------------------------------------

// The case map of the user's locale for the characters of the 16-bit range that the class test
// accepts (lower-case letters for upper, upper-case ones for lower); the others map to themselves.
// Asked of the locale a block of 256 characters at a time, the first time one of the block is
// mapped, and kept for the run.
template <bool Upper>
class CaseMap {
public:
    static const CaseMap& Get() {
        static const CaseMap map;
        return map;
    }
    uint32_t Map(uint32_t c) const {
        if (c > 0xFFFF) return c;
        const uint16_t* block = m_blocks[c >> 8].load(std::memory_order_acquire);
        if (!block) block = Fill(c >> 8);
        return block[c & 0xFF];
    }
    // True when the map takes each ASCII letter to the other case and leaves the rest of ASCII as
    // it is, so that an ASCII text maps byte by byte by arithmetic.
    bool PlainAscii() const { return m_plainAscii; }

private:
    CaseMap() {
        m_plainAscii = true;
        for (uint32_t c = 0; c < 0x80; ++c) {
            const bool letter = Upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z');
            const uint32_t plain = letter ? (Upper ? c - 32 : c + 32) : c;
            if (Map(c) != plain) m_plainAscii = false;
        }
    }
    static uint32_t Ask(uint32_t c) {
        const locale_t locale = Locale_User();
        auto w = static_cast<wint_t>(c);
        if (Upper) return iswlower_l(w, locale) ? (towupper_l(w, locale) & 0xFFFF) : c;
        return iswupper_l(w, locale) ? (towlower_l(w, locale) & 0xFFFF) : c;
    }
    const uint16_t* Fill(uint32_t blockIndex) const {
        auto* block = new uint16_t[256];
        for (uint32_t k = 0; k < 256; ++k) block[k] = static_cast<uint16_t>(Ask(blockIndex << 8 | k));
        const uint16_t* expected = nullptr;
        if (m_blocks[blockIndex].compare_exchange_strong(expected, block, std::memory_order_acq_rel)) return block;
        delete[] block;  // another thread filled it first
        return expected;
    }
    mutable std::atomic<const uint16_t*> m_blocks[256] = {};
    bool m_plainAscii = true;
};

// Maps each character through the case map; two passes, so the result is allocated once at its
// exact size. An ASCII text whose map is plain maps byte by byte, and its result is ASCII too.
template <bool Upper>
void MapCase(ScriptValue& result, ShapedText text) {
    const CaseMap<Upper>& map = CaseMap<Upper>::Get();
    if (text.shape.ascii && map.PlainAscii()) {
        const auto bytes = static_cast<size_t>(text.shape.bytes);
        auto* out = static_cast<char*>(Mem_Alloc(bytes + 1));
        const auto* in = reinterpret_cast<const unsigned char*>(text.text);
        constexpr unsigned char kFrom = Upper ? 'a' : 'A';
        for (size_t i = 0; i < bytes; ++i) {
            const unsigned char c = in[i];
            out[i] = static_cast<char>(static_cast<unsigned char>(c - kFrom) < 26 ? c ^ 0x20 : c);
        }
        out[bytes] = '\0';
        Result_AdoptBytes(result, out, bytes, &text.shape);
        return;
    }
    size_t size = 0;
    for (const char* p = text.text; *p;) size += static_cast<size_t>(UTF8_EncodedSize(map.Map(UTF8_DecodeChar(&p))));
    auto* out = static_cast<char*>(Mem_Alloc(size + 1));
    char* end = out;
    for (const char* p = text.text; *p;) UTF8_EncodeChar(&end, map.Map(UTF8_DecodeChar(&p)));
    *end = '\0';
    Result_AdoptBytes(result, out, size);
}

BUILTIN(F_StringLower) { MapCase<false>(result, ShapedText_Argument(args, 0)); }
BUILTIN(F_StringUpper) { MapCase<true>(result, ShapedText_Argument(args, 0)); }

template <bool Letters, bool Digits>
BUILTIN(F_StringKeep) {
    const char* text = VLGetString(args, 0);
    StringBuilder out;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool digit = c >= '0' && c <= '9';
        if ((Letters && letter) || (Digits && digit)) out.AppendBytes(p, 1);
    }
    Result_AdoptString(result, out.Release());
}

// ---- formatting -------------------------------------------------------------------------------

BUILTIN(F_StringFormat) {
    if (args[0].Kind() == VALUE_STRING) {
        result = args[0];
        return;
    }
    double value = VLGetReal(args, 0);
    int32_t total = std::clamp(VLGetInt32(args, 1), 0, kStringFormatLimit);
    int32_t decimals = std::clamp(VLGetInt32(args, 2), 0, kStringFormatLimit);
    int32_t width = decimals > 0 ? total + decimals + 1 : total;
    int size = std::snprintf(nullptr, 0, "%*.*f", width, decimals, value);
    if (size < 0) {
        Result_SetString(result, "");
        return;
    }
    auto* text = static_cast<char*>(Mem_Alloc(static_cast<size_t>(size) + 1));
    std::snprintf(text, static_cast<size_t>(size) + 1, "%*.*f", width, decimals, value);
    Result_AdoptString(result, text);
}

BUILTIN(F_StringHashToNewline) {
    char* owned = nullptr;
    const char* text;
    if (args[0].Kind() == VALUE_STRING) {
        text = VLGetString(args, 0);
    } else {
        owned = ScriptValue_ToNewText(args[0], 16);
        text = owned;
    }
    StringBuilder out;
    uint32_t previous = 0;
    for (const char* p = text; *p;) {
        uint32_t c = UTF8_DecodeChar(&p);
        if (c == '#' && previous != '\\') {
            out.AppendBytes("\r\n", 2);
        } else {
            out.AppendChar(c);
        }
        previous = c;
    }
    Mem_Free(owned);
    Result_AdoptString(result, out.Release());
}

}  // namespace

constexpr BuiltinRow kStringBuiltins[] = {
    {"string_length", F_StringLength, 1},
    {"string_byte_length", F_StringByteLength, 1},
    {"string_char_at", F_StringCharAt, 2},
    {"string_ord_at", F_StringOrdAt, 2},
    {"string_byte_at", F_StringByteAt, 2},
    {"string_set_byte_at", F_StringSetByteAt, 3},
    {"string_copy", F_StringCopy, 3},
    {"string_delete", F_StringDelete, 3},
    {"string_insert", F_StringInsert, 3},
    {"string_pos", F_StringPos, 2},
    {"string_count", F_StringCount, 2},
    {"string_replace", F_StringReplace, 3},
    {"string_replace_all", F_StringReplaceAll, 3},
    {"string_repeat", F_StringRepeat, 2},
    {"string_lower", F_StringLower, 1},
    {"string_upper", F_StringUpper, 1},
    {"string_letters", F_StringKeep<true, false>, 1},
    {"string_digits", F_StringKeep<false, true>, 1},
    {"string_lettersdigits", F_StringKeep<true, true>, 1},
    {"string_format", F_StringFormat, 3},
    {"string_hash_to_newline", F_StringHashToNewline, 1},
    {"string", F_String, 1},
    {"chr", F_Chr, 1},
    {"ansi_char", F_AnsiChar, 1},
    {"ord", F_Ord, 1},
};
const BuiltinTable String_Builtins = kStringBuiltins;
