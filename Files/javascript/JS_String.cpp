// String objects: a text with UTF-16 positions. The methods count and index in UTF-16 code units
// through a UTF-16 copy of the text, and case mapping uses the simple mappings of Unicode 8.0.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Object/Instance.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"
#include "Files/javascript/JS_TextObjects.h"
#include "Files/javascript/JS_UTF16.h"
#include "Files/Support/Support_StringLimit.h"

// Builds the String constructor, its prototype and the native methods on it. JS_InitString
// installs them and records the prototype here; JS_StringConstruct later reads it for a new object
// and gives that object its text, a UTF-16 copy and its own property routine. Methods such as
// slice turn the receiver into text, then convert their arguments, and return early with the
// exception pending when a conversion throws. Text is held as UTF-8, so positions are found
// through a UTF-16 copy or by decoding, and results are encoded back.
JSTextPrototypes g_JSTextPrototypes;

// Drops the pointers only; no prototype object is freed here.
void JS_TextObjects_Reset() { g_JSTextPrototypes = JSTextPrototypes{}; }

VLObjectBase* JS_AddMethod(VLObjectBase* object, const char* name, TRoutine entry, int32_t length,
                           uint32_t attributes) {
    CScriptRef* function = JS_NewNativeFunction(entry, length);
    const ScriptValue value = JS_ObjectValue(function);
    JS_DefineValue(object, name, &value, attributes);
    return function;
}

void JS_TextUnimplemented(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowReferenceError("unimplemented function");
}

// Lets a method run on a receiver that is not a String object by converting it first. On false an
// exception is already raised and the method must return without touching its result.
bool JS_ReceiverText(CInstance* self, ScriptValue* out) {
    const ScriptValue receiver = JS_ObjectValue(self);
    const int status = F_JS_ToString(out, &receiver);
    if (status == CONV_DONE && out->Kind() == VALUE_STRING) return true;
    // A conversion that threw has its own exception pending, which a TypeError raised here would
    // replace.
    if (status != CONV_EXCEPTION) JS_ThrowTypeError("NoMessage");
    return false;
}

// ---- UTF-16 units ------------------------------------------------------------------------------

uint16_t JS_CodeUnitAt(const char* text, int32_t index) {
    if (!text || index < 0) return 0;
    int32_t unit = 0;
    for (const char* at = text; *at;) {
        const uint32_t cp = UTF8_DecodeNext(&at);
        if (cp <= 0xFFFF) {
            if (unit == index) return static_cast<uint16_t>(cp);
            ++unit;
        } else {
            // A code point above 0xFFFF takes two units. For 0x1F600, 0xF600 >> 10 is 0x3D, giving
            // the high half 0xD83D, and the low ten bits 0x200 give the low half 0xDE00. The low
            // half needs no subtraction because 0x10000 has no bits there.
            if (unit == index) return static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10));
            if (unit + 1 == index) return static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
            unit += 2;
        }
    }
    return 0;
}

namespace {

// Encodes one code point in one to four bytes; 0xE9 becomes C3 A9. A lone surrogate is not refused
// but written in the three-byte form, so 0xD83D becomes ED A0 BD. This is what lets a single half
// of a pair be handed out as a string.
void AppendUTF8(std::string* out, uint32_t cp) {
    if (cp <= 0x7F) {
        out->push_back(static_cast<char>(cp));
    } else if (cp <= 0x7FF) {
        out->push_back(static_cast<char>(0xC0 | cp >> 6));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp <= 0xFFFF) {
        out->push_back(static_cast<char>(0xE0 | cp >> 12));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | cp >> 18));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// Joins a high and a low surrogate that stand next to each other into one code point, and encodes
// an unpaired one by itself. For D83D DE00 the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600. A count
// of 0 gives an empty text.
std::string JS_UnitsToUTF8(const uint16_t* units, int32_t count) {
    std::string out;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t cp = units[i];
        if (cp == 0) break;  // the text ends at a unit 0
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        AppendUTF8(&out, cp);
    }
    return out;
}

// Start and count are in UTF-16 units and are cut to the text: start 3 with count 10 on five units
// yields two. A cut through a surrogate pair leaves its half encoded alone.
void JS_UTF16Substring(const C_UTF16String& text, int32_t start, int32_t count, ScriptValue* out) {
    // Start must be clamped first, because the limit for count is taken from it.
    start = std::clamp(start, 0, text.count);
    count = std::clamp(count, 0, text.count - start);
    ScriptValue_SetString(out, JS_UnitsToUTF8(text.units + start, count).c_str());
}

// ---- case mapping ------------------------------------------------------------------------------

namespace {
// Two-step lookup: the high bits pick a block, and the block with the low byte picks a row, so
// ranges with equal mappings can share a block. A row holds the upper case mapping first and the
// lower case one second, and a negative entry means the code point maps to itself. The range check
// keeps the first index inside Unicode.
const int32_t* CaseRow(uint32_t cp) {
    if (cp > 0x10FFFF) return nullptr;
    const uint32_t block = kCaseBlocks[cp >> 8];
    return kCaseRows[kCaseRowIndex[block * 256 + (cp & 0xFF)]];
}
}  // namespace

uint32_t JS_ToUpperCodePoint(uint32_t cp) {
    const int32_t* row = CaseRow(cp);
    return row && row[0] >= 0 ? static_cast<uint32_t>(row[0]) : cp;
}

uint32_t JS_ToLowerCodePoint(uint32_t cp) {
    const int32_t* row = CaseRow(cp);
    return row && row[1] >= 0 ? static_cast<uint32_t>(row[1]) : cp;
}

// ---- String objects ----------------------------------------------------------------------------

namespace {

// The UTF-16 copy a String object owns, with the one-character strings its index reads have
// handed out (a read shares the stored text without a reference, so the copy keeps it).
class StringUnits : public C_UTF16String {
public:
    explicit StringUnits(const char* text) : C_UTF16String(text) {}
    // Each stored character is freed here and nowhere else, so strings read from the object by
    // index are valid only as long as this copy lives.
    ~StringUnits() override {
        for (auto& [index, value] : characters) ScriptValue_Free(&value);
    }
    std::vector<std::pair<int32_t, ScriptValue>> characters;
};

// Reads through the ordinary routine, because the String property routine calls this function
// itself and would otherwise recurse. Null means the object carries no UTF-16 copy, as is the case
// for the String prototype.
C_UTF16String* UnitsOf(VLObjectBase* object) {
    ScriptValue cell;
    JS_Ordinary_GetOwnProperty(object, &cell, "[[PrimitiveValue_UTF16]]");
    return cell.Kind() == VALUE_PTR ? static_cast<C_UTF16String*>(cell.ptr) : nullptr;
}

bool IsStringObject(VLObjectBase* object) {
    return object && object->className && std::strcmp(object->className, "String") == 0;
}

// Saturates instead of casting directly, since casting a double outside the int32 range is
// undefined in C++. So 1e12 and infinity become 2147483647, and NaN becomes 0.
int32_t ToPosition(double x) {
    if (std::isnan(x)) return 0;
    if (x <= INT32_MIN) return INT32_MIN;
    if (x >= INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(x);
}

// Argument i as an integer position; false when a conversion threw.
bool Position(int argc, ScriptValue* args, int i, int32_t* out) {
    // A missing argument is converted as undefined, which ends up as position 0, so charAt() reads
    // the first unit.
    const ScriptValue undefined;
    *out = ToPosition(F_JS_ToInteger(i < argc ? &args[i] : &undefined));
    return !JS_Unwinding();
}

// Argument i as text; false (TypeError raised, or an exception passing) when it cannot be converted.
bool ArgumentText(int argc, ScriptValue* args, int i, ScriptValue* out) {
    const ScriptValue undefined;
    const int status = F_JS_ToString(out, i < argc ? &args[i] : &undefined);
    if (status == CONV_DONE && out->Kind() == VALUE_STRING) return true;
    if (status != CONV_EXCEPTION) JS_ThrowTypeError("NoMessage");
    return false;
}

// The receiver's text and its units; false when the method must return.
struct Receiver {
    ScriptValue text;
    const char* Text() const {
        const char* t = ScriptValue_GetCString(&text);
        return t ? t : "";
    }
    ~Receiver() { ScriptValue_Free(&text); }
};

// Reduces each number to 16 bits by truncating and wrapping modulo 65536: 65601 becomes 65 and -1
// becomes 65535. NaN and the infinities become 0. Neighbouring surrogates are joined when the
// units are encoded. A failed conversion returns an empty text, which is why the caller checks for
// a pending exception.
std::string FromUnits(int argc, ScriptValue* args) {
    std::vector<uint16_t> units;
    for (int i = 0; i < argc; ++i) {
        ScriptValue number = ScriptValue::Real(0);
        if (F_JS_ToNumber(&number, &args[i]) != CONV_DONE) return {};
        const double x = number.real;
        uint16_t unit = 0;
        if (std::isfinite(x) && x != 0) {
            double m = std::fmod(std::trunc(x), 65536.0);
            if (m < 0) m += 65536.0;
            unit = static_cast<uint16_t>(m);
        }
        units.push_back(unit);
    }
    return JS_UnitsToUTF8(units.data(), static_cast<int32_t>(units.size()));
}

void FromCharCode(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const std::string text = FromUnits(argc, args);
    if (JS_Unwinding()) return;
    ScriptValue_SetString(&result, text.c_str());
}

// Also serves as valueOf. Unlike the other methods it does not convert its receiver: only an
// object whose class name is String is accepted, and the text comes from its stored primitive
// value.
void ToStringMethod(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    VLObjectBase* object = self;
    if (!IsStringObject(object)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue stored;
    JS_Ordinary_GetOwnProperty(object, &stored, "[[PrimitiveValue]]");
    const char* text = ScriptValue_GetCString(&stored);
    ScriptValue_SetString(&result, text ? text : "");
}

void CharAt(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Receiver s;
    int32_t p = 0;
    if (!JS_ReceiverText(self, &s.text) || !Position(argc, args, 0, &p)) return;
    const uint16_t unit = JS_CodeUnitAt(s.Text(), p);
    // An index outside the text gives unit 0, which the encoder treats as the end, so the result
    // is the empty string.
    ScriptValue_SetString(&result, JS_UnitsToUTF8(&unit, 1).c_str());
}

void CharCodeAt(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Receiver s;
    int32_t p = 0;
    if (!JS_ReceiverText(self, &s.text) || !Position(argc, args, 0, &p)) return;
    result = ScriptValue::Real(JS_CodeUnitAt(s.Text(), p));
}

void Concat(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Receiver s;
    if (!JS_ReceiverText(self, &s.text)) return;
    // The argument texts are all converted and held before anything is joined, so the total length
    // is known first. An early return frees those converted so far.
    std::vector<Receiver> parts(static_cast<size_t>(argc > 0 ? argc : 0));
    // Summed in 64 bits, so many long arguments cannot wrap the total and slip under the limit.
    uint64_t total = std::strlen(s.Text());
    for (int i = 0; i < argc; ++i) {
        if (!ArgumentText(argc, args, i, &parts[i].text)) return;
        total += std::strlen(parts[i].Text());
    }
    // A result longer than a string holds is refused before it is built.
    if (!String_LengthAllowed(total)) return;
    std::string text;
    text.reserve(static_cast<size_t>(total));
    text = s.Text();
    for (const Receiver& part : parts) text += part.Text();
    ScriptValue_SetString(&result, text.c_str());
}

void IndexOf(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Receiver s, search;
    int32_t start = 0;
    if (!JS_ReceiverText(self, &s.text) || !ArgumentText(argc, args, 0, &search.text)) return;
    // The position is converted before the UTF-16 copies are made, so a conversion that throws
    // costs no copying.
    if (argc >= 2 && !Position(argc, args, 1, &start)) return;
    const C_UTF16String units(s.Text()), wanted(search.Text());
    start = std::clamp(start, 0, units.count);
    result = ScriptValue::Real(units.IndexOf(wanted, start));
}

void LastIndexOf(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Receiver s, search;
    if (!JS_ReceiverText(self, &s.text) || !ArgumentText(argc, args, 0, &search.text)) return;
    const C_UTF16String units(s.Text()), wanted(search.Text());
    int32_t k = units.count;
    if (argc >= 2 && !Position(argc, args, 1, &k)) return;
    const int32_t m = wanted.count;
    // The last place the search text fits is the unit count less its length. For "an" in "banana"
    // that is 6 - 2 = 4; the units at 4 differ and those at 3 match, so the result is 3. A search
    // text longer than the receiver makes k negative, and the loop is skipped.
    k = std::min<int64_t>(k, static_cast<int64_t>(units.count) - m);
    for (; k >= 0; --k) {
        if (std::memcmp(units.units + k, wanted.units, 2 * static_cast<size_t>(m)) == 0) break;
    }
    result = ScriptValue::Real(k >= 0 ? k : -1);
}

void LocaleCompare(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Receiver s, that;
    if (!JS_ReceiverText(self, &s.text) || !ArgumentText(argc, args, 0, &that.text)) return;
    const int order = std::strcmp(s.Text(), that.Text());  // compares as unsigned bytes
    result = ScriptValue::Real(order < 0 ? -1 : order > 0 ? 1 : 0);
}

void Slice(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Receiver s;
    if (!JS_ReceiverText(self, &s.text)) return;
    const C_UTF16String units(s.Text());
    const int32_t length = units.count;
    int32_t from = 0, to = length;
    if (!Position(argc, args, 0, &from)) return;
    // An explicit undefined end counts as a missing one and leaves the end at the length, instead
    // of converting to 0.
    if (argc >= 2 && args[1].Kind() != VALUE_UNDEFINED && !Position(argc, args, 1, &to)) return;
    // A negative position counts from the end and stops at 0; a positive one stops at the length.
    // With five units, -2 becomes 3 and -9 becomes 0.
    auto place = [length](int32_t x) {
        return x < 0 ? std::max<int64_t>(static_cast<int64_t>(length) + x, 0) : std::min(x, length);
    };
    const int32_t a = static_cast<int32_t>(place(from)), b = static_cast<int32_t>(place(to));
    // A start after the end gives an empty text; the two are not exchanged as they are in
    // Substring.
    JS_UTF16Substring(units, a, std::max(b - a, 0), &result);
}

void Substring(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Receiver s;
    if (!JS_ReceiverText(self, &s.text)) return;
    const C_UTF16String units(s.Text());
    const int32_t length = units.count;
    int32_t a = 0, b = length;
    if (!Position(argc, args, 0, &a)) return;
    if (argc >= 2 && args[1].Kind() != VALUE_UNDEFINED && !Position(argc, args, 1, &b)) return;
    a = std::clamp(a, 0, length);
    b = std::clamp(b, 0, length);
    // The ends may come in either order: (4, 1) gives the three units from 1. Both are already
    // clamped, so the difference cannot overflow.
    JS_UTF16Substring(units, std::min(a, b), std::abs(b - a), &result);
}

// Maps one code point to exactly one, chosen by the template argument, so no character expands
// into several. The result is built anew because a mapped code point may take a different number
// of UTF-8 bytes.
template <uint32_t (*Map)(uint32_t)>
void MapCase(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    Receiver s;
    if (!JS_ReceiverText(self, &s.text)) return;
    std::string out;
    for (const char* at = s.Text(); *at;) AppendUTF8(&out, Map(UTF8_DecodeNext(&at)));
    ScriptValue_SetString(&result, out.c_str());
}

bool IsTrimmed(uint32_t cp) {
    return cp == 9 || cp == 10 || cp == 12 || cp == 13 || cp == 32 || cp == 160 || cp == 8232 || cp == 8233;
}

void Trim(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    Receiver s;
    if (!JS_ReceiverText(self, &s.text)) return;
    const char* text = s.Text();
    // Begin marks the first character to keep and end the byte after the last one, so blanks
    // between them stay. For "  a b " they are bytes 2 and 5. Working on bytes needs no UTF-16
    // copy. When nothing is kept, begin stays null and the result is empty.
    const char* begin = nullptr;
    const char* end = text;
    for (const char* at = text; *at;) {
        const char* here = at;
        const uint32_t cp = UTF8_DecodeNext(&at);
        if (IsTrimmed(cp)) continue;
        if (!begin) begin = here;
        end = at;
    }
    ScriptValue_SetString(&result, begin ? std::string(begin, end).c_str() : "");
}

}  // namespace

namespace {

// The properties of a String object's characters: undefined values that the own-property routine
// reads as the characters.
void MakeCharacterProperties(VLObjectBase* object) {
    const auto* units = static_cast<StringUnits*>(UnitsOf(object));
    if (!units) return;
    // They were the object's from the start: made even when it no longer takes new properties.
    const uint8_t flags = object->flags;
    object->flags |= OBJECT_FLAG_EXTENSIBLE;
    const ScriptValue undefined;
    for (int32_t i = 0; i < units->count; ++i) object->AddValue(std::to_string(i).c_str(), &undefined, PROP_ATTRIBUTES);
    // Puts back the exact earlier flags, so an object that was not extensible is so again.
    object->flags = flags;
}

}  // namespace

// Stored properties win. An undefined one is looked at again, because the character properties
// hold undefined as a placeholder.
void JS_StringGetOwnProperty(VLObjectBase* object, ScriptValue* result, const char* name) {
    JS_Ordinary_GetOwnProperty(object, result, name);
    const uint32_t kind = result->Kind();
    if (kind != VALUE_UNSET && kind != VALUE_UNDEFINED) return;
    *result = ScriptValue::Unset();
    if (!name) return;
    ScriptValue nameValue;
    ScriptValue_InitString(&nameValue, name);
    const int32_t k = ToPosition(F_JS_ToInteger(&nameValue));
    ScriptValue_Free(&nameValue);
    // Accepts only the plain decimal spelling of an index. "7" gives 7 and matches, while "07",
    // "7.0" and "abc" differ from their printed number. Dropping the sign makes "-7" print as "7"
    // and fail too, so k is not negative from here on.
    const std::string decimal = std::to_string(std::llabs(static_cast<long long>(k)));
    if (decimal != name) return;
    auto* units = static_cast<StringUnits*>(UnitsOf(object));
    if (!units || k >= units->count) {
        *result = ScriptValue::Undefined();
        return;
    }
    // An index read before returns the same string again, so a loop over the text stores each
    // character once. The search is linear in the number of distinct indices read.
    for (auto& [index, value] : units->characters) {
        if (index == k) {
            result->kind = VALUE_STRING;
            result->str = value.str;
            result->flags = PROP_ENUMERABLE;
            return;
        }
    }
    ScriptValue character;
    const uint16_t unit = units->units[k];
    ScriptValue_InitString(&character, JS_UnitsToUTF8(&unit, 1).c_str());
    // Must be stored before it is handed out, since the result only borrows the pointer. Growth of
    // the list does no harm: the result holds the string, not the address of the list entry.
    units->characters.emplace_back(k, character);
    result->kind = VALUE_STRING;
    result->str = character.str;
    result->flags = PROP_ENUMERABLE;
}

// The argument is converted before the object is made, so a failed conversion creates nothing.
// With no argument the text is empty; an explicit undefined is converted like any other value.
void JS_StringConstruct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue text;
    if (argc >= 1) {
        const int status = F_JS_ToString(&text, &args[0]);
        if (status == CONV_EXCEPTION) {
            ScriptValue_Free(&text);
            return;
        }
        if (status != CONV_DONE || text.Kind() != VALUE_STRING) {
            ScriptValue_Free(&text);
            JS_ThrowTypeError("Could not convert argument to a string in new String");
            return;
        }
    } else {
        ScriptValue_InitString(&text, "");
    }
    ScriptValue_Clear(&result);
    VLObjectBase* object = JS_MakePlainObject(&result);
    // Keeps the new object reachable while the additions below allocate.
    ContextStackScope keep(object);
    object->prototype = g_JSTextPrototypes.string;
    // The prototype is stored directly in the field, so the collector has to be told of the new
    // reference.
    GC_WriteBarrier(object, object->prototype);
    object->className = "String";
    object->getOwnProperty = reinterpret_cast<ObjectPropertyRoutine>(&JS_StringGetOwnProperty);
    object->AddValue("[[PrimitiveValue]]", &text, 0);
    const char* chars = ScriptValue_GetCString(&text);
    auto* units = new StringUnits(chars ? chars : "");
    // The owned flag ties the copy to the object's property, and the copy in turn holds the
    // strings its index reads share.
    object->AddPtr("[[PrimitiveValue_UTF16]]", units, VALUE_FLAG_OWNED);
    // Counts UTF-16 units, not bytes or characters, and has no attributes, so scripts cannot
    // write, list or delete it.
    object->AddReal("length", units->count, 0);
    // One property per character ("0", "1"…) is stored only when something looks at the
    // object's properties as a whole (enumeration, deletion, a new property); until then the
    // own-property routine answers for them. A String object of a megabyte took seconds to make.
    object->deferredVariables = MakeCharacterProperties;
    ScriptValue_Free(&text);
}

// Needs g_GlobalObject to exist already if scripts are to find String by name; without one
// everything else is still built.
void JS_InitString() {
    ScriptValue prototypeValue;
    VLObjectBase* prototype = JS_MakePlainObject(&prototypeValue);
    ContextStackScope keepPrototype(prototype);  // not reachable from the global object until the end
    prototype->className = "[[String]]";
    // Set before the constructor is made available, because JS_StringConstruct gives new objects
    // this pointer as their prototype.
    g_JSTextPrototypes.string = prototype;
    g_JSWrappers.string = JS_StringConstruct;
    prototype->AddString("[[PrimitiveValue]]", "", 0);
    prototype->AddReal("length", 0, 0);

    CScriptRef* constructor = JS_NewNativeFunction(JS_StringCall, 1);
    ContextStackScope keepConstructor(constructor);
    const ScriptValue constructorValue = JS_ObjectValue(constructor);
    // A plain call runs JS_StringCall, while construction with new takes this separate entry.
    constructor->construct = JS_StringConstruct;
    JS_DefineValue(prototype, "constructor", &constructorValue, 0);

    constexpr uint32_t kMethod = PROP_CONFIGURABLE | PROP_WRITABLE;
    const struct {
        const char* name;
        TRoutine entry;
        int32_t length;
    } methods[] = {
        {"toString", ToStringMethod, 0},
        {"valueOf", ToStringMethod, 0},
        {"charAt", CharAt, 1},
        {"charCodeAt", CharCodeAt, 1},
        {"concat", Concat, 1},
        {"indexOf", IndexOf, 1},
        {"lastIndexOf", LastIndexOf, 1},
        {"localeCompare", LocaleCompare, 1},
        {"match", JS_String_Match, 1},
        {"replace", JS_String_Replace, 2},
        {"search", JS_String_Search, 1},
        {"slice", Slice, 2},
        {"split", JS_String_Split, 2},
        {"substring", Substring, 2},
        {"toLowerCase", MapCase<JS_ToLowerCodePoint>, 0},
        {"toLocaleLowerCase", JS_TextUnimplemented, 0},
        {"toUpperCase", MapCase<JS_ToUpperCodePoint>, 0},
        {"toLocaleUpperCase", JS_TextUnimplemented, 0},
        {"trim", Trim, 0},
    };
    // The methods can be replaced or deleted by scripts but do not show up in enumeration, unlike
    // fromCharCode below, which gets no attributes.
    for (const auto& method : methods) JS_AddMethod(prototype, method.name, method.entry, method.length, kMethod);

    JS_AddMethod(constructor, "fromCharCode", FromCharCode, 1, 0);
    // Links the constructor back to the prototype, which already names it as its constructor. The
    // global entry that follows then keeps both reachable after the two scopes end.
    JS_SetInternalSlot(constructor, JS_InternalSlot_Prototype, &prototypeValue, 0);
    if (g_GlobalObject) g_GlobalObject->AddObject("String", constructor, 0);
}
