// The string built-ins of the "Math.." group. Positions from scripts are 1-based and count
// characters (code points), not bytes, except in the functions named after bytes.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ValueText.h"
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

void SetStringBytes(ScriptValue& result, const char* bytes, size_t count) {
    Result_AdoptString(result, CopyBytes(bytes, count));
}

// ---- measuring and reading --------------------------------------------------------------------

BUILTIN(F_StringLength) { Result_SetReal(result, UTF8_Length(VLGetString(args, 0))); }
BUILTIN(F_StringByteLength) { Result_SetReal(result, static_cast<double>(std::strlen(VLGetString(args, 0)))); }

BUILTIN(F_StringCharAt) {
    const char* text = VLGetString(args, 0);
    int32_t index = std::max(VLGetInt32(args, 1) - 1, 0);
    const char* at = UTF8_Advance(text, index);
    const char* next = at;
    if (*at) UTF8_DecodeChar(&next);
    SetStringBytes(result, at, static_cast<size_t>(next - at));
}

BUILTIN(F_StringOrdAt) {
    const char* text = VLGetString(args, 0);
    int32_t index = std::max(VLGetInt32(args, 1) - 1, 0);
    const char* at = UTF8_Advance(text, index);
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

BUILTIN(F_StringCopy) {
    const char* text = VLGetString(args, 0);
    int32_t start = std::max(VLGetInt32(args, 1), 1) - 1;
    int32_t count = std::max(VLGetInt32(args, 2), 0);
    char* copy = nullptr;
    String_CopyChars(&copy, text, start, count);
    Result_AdoptString(result, copy);
}

BUILTIN(F_StringDelete) {
    const char* text = VLGetString(args, 0);
    int64_t start = static_cast<int64_t>(VLGetInt32(args, 1)) - 1;
    int32_t count = VLGetInt32(args, 2);
    int32_t length = UTF8_Length(text);
    if (count <= 0 || start < 0 || start >= length) {
        Result_SetString(result, text);
        return;
    }
    const char* from = UTF8_Advance(text, static_cast<int32_t>(start));
    const char* to = UTF8_Advance(from, count);
    StringBuilder out;
    out.AppendBytes(text, static_cast<int32_t>(from - text));
    out.Append(to);
    Result_AdoptString(result, out.Release());
}

BUILTIN(F_StringInsert) {
    const char* substring = VLGetString(args, 0);
    const char* text = VLGetString(args, 1);
    int32_t index = std::max(VLGetInt32(args, 2) - 1, 0);
    const char* at = UTF8_Advance(text, index);  // stops at the end of the text
    StringBuilder out;
    out.AppendBytes(text, static_cast<int32_t>(at - text));
    out.Append(substring);
    out.Append(at);
    Result_AdoptString(result, out.Release());
}

BUILTIN(F_StringPos) { Result_SetReal(result, String_FindPosition(VLGetString(args, 0), VLGetString(args, 1)) + 1); }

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

// Maps each character of the 16-bit range that the class test accepts; two passes, so the result
// is allocated once at its exact size.
template <bool Upper>
void MapCase(ScriptValue& result, const char* text) {
    locale_t locale = Locale_User();
    auto map = [locale](uint32_t c) -> uint32_t {
        if (c > 0xFFFF) return c;
        auto w = static_cast<wint_t>(c);
        if (Upper) return iswlower_l(w, locale) ? (towupper_l(w, locale) & 0xFFFF) : c;
        return iswupper_l(w, locale) ? (towlower_l(w, locale) & 0xFFFF) : c;
    };
    size_t size = 0;
    for (const char* p = text; *p;) size += static_cast<size_t>(UTF8_EncodedSize(map(UTF8_DecodeChar(&p))));
    auto* out = static_cast<char*>(Mem_Alloc(size + 1));
    char* end = out;
    for (const char* p = text; *p;) UTF8_EncodeChar(&end, map(UTF8_DecodeChar(&p)));
    *end = '\0';
    Result_AdoptString(result, out);
}

BUILTIN(F_StringLower) { MapCase<false>(result, VLGetString(args, 0)); }
BUILTIN(F_StringUpper) { MapCase<true>(result, VLGetString(args, 0)); }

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
