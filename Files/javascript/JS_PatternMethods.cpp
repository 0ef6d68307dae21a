// The String methods that search with a pattern: match, replace, search and split. Positions are
// byte offsets into the UTF-8 text, as the RegExp matcher reports them.
#include <pcre.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Object/Instance.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_TextObjects.h"
#include "Files/javascript/JS_UTF16.h"

namespace {

constexpr int kVectorSize = 100;
constexpr int kSearchVectorSize = 30;
constexpr size_t kReplaceKeep = 100;  // matches replaced by one global replace

struct Text {
    ScriptValue value;
    const char* Chars() const {
        const char* t = ScriptValue_GetCString(&value);
        return t ? t : "";
    }
    int32_t Length() const { return static_cast<int32_t>(std::strlen(Chars())); }
    ~Text() { ScriptValue_Free(&value); }
};

bool ConvertText(const ScriptValue* value, ScriptValue* out) {
    const int status = F_JS_ToString(out, value);
    if (status == CONV_DONE && out->Kind() == VALUE_STRING) return true;
    if (status != CONV_EXCEPTION) JS_ThrowTypeError("NoMessage");
    return false;
}

CInstance* AsSelf(VLObjectBase* object) { return Routine_Self(object); }

// The argument as a RegExp, made from it when it is not one; false when construction threw.
bool RegExpOf(int argc, ScriptValue* args, ScriptValue* holder, VLObjectBase** rx) {
    if (argc > 0 && JS_IsRegExp(&args[0])) {
        *rx = args[0].obj;
        return true;
    }
    ScriptValue argument = argc > 0 ? args[0] : ScriptValue();
    JS_RegExpConstruct(*holder, nullptr, nullptr, 1, &argument);
    ScriptValue_Free(&argument);
    if (JS_Unwinding() || holder->Kind() != VALUE_OBJECT) return false;
    *rx = holder->obj;
    return true;
}

bool GlobalOf(VLObjectBase* rx) {
    ScriptValue value;
    JS_Get(rx, &value, "global");
    // A missing property (RegExp.prototype has none of these) reads as undefined.
    const bool on = value.Kind() != VALUE_UNSET && VLGetBool(&value, 0);
    ScriptValue_Free(&value);
    return on;
}

void PutLastIndex(VLObjectBase* rx, double n) {
    const ScriptValue value = ScriptValue::Real(n);
    JS_Put(rx, &value, "lastIndex", false);
}

void AppendToStore(VLObjectBase* store, const ScriptValue* value) {
    const auto index = static_cast<uint32_t>(store->slotCount);
    if (JS_Array_SetElement(store, index, value)) JS_ElementAt(store, index)->flags = PROP_ATTRIBUTES;
}

void Append(VLObjectBase* array, const ScriptValue* value) { AppendToStore(JS_ElementStore(array), value); }

void AppendText(VLObjectBase* array, const char* begin, size_t length) {
    ScriptValue piece;
    ScriptValue_InitString(&piece, std::string(begin, length).c_str());
    Append(array, &piece);
    ScriptValue_Free(&piece);
}

// Where a match lies in the subject; -1 for a match that gives no text.
struct MatchSpan {
    int32_t start;
    int32_t end;
};

// The entries of a match the matcher reported with r pairs.
JSMatch EntriesOf(const char* subject, const int* vector, int r) {
    JSMatch match(static_cast<size_t>(r > 0 ? r : 0));
    for (int k = 0; k < r; ++k) {
        JSMatchEntry& entry = match[k];
        entry.start = vector[2 * k];
        entry.end = vector[2 * k + 1];
        entry.hasText = entry.start >= 0;
        if (entry.hasText) entry.text.assign(subject + entry.start, entry.end - entry.start);
    }
    return match;
}

// The first character boundary of s where t follows; an empty t is found at 0, nothing in an
// empty s.
int32_t FindText(const char* s, const char* t) {
    if (!*s) return -1;
    const size_t m = std::strlen(t);
    for (const char* at = s; *at;) {
        if (std::strncmp(at, t, m) == 0) return static_cast<int32_t>(at - s);
        UTF8_DecodeNext(&at);
    }
    return -1;
}

void ReplaceWithRegExp(ScriptValue& result, VLObjectBase* rx, const Text& s, const ScriptValue* replaceValue) {
    const bool global = GlobalOf(rx);
    const bool isFunction = JS_IsCallable(replaceValue);
    Text replacement;
    if (!isFunction && !ConvertText(replaceValue, &replacement.value)) return;
    const char* subject = s.Chars();
    const int32_t n = s.Length();
    std::vector<JSMatch> matches;
    int vector[kVectorSize];
    int32_t pairs = 0;
    if (!global) {
        if (JS_RegExpMatchLoop(rx, subject, n, vector, kVectorSize, &pairs, 0) >= 0) {
            matches.push_back(EntriesOf(subject, vector, pairs));
        }
    } else {
        PutLastIndex(rx, 0);
        // Only the first match goes through lastIndex, as in a global match: no script runs during
        // the loop, so the later writes could not be seen before the last, which leaves it 0.
        int32_t start = 0, previous = 0;
        int32_t e = JS_RegExpMatchLoop(rx, subject, n, vector, kVectorSize, &pairs, 0);
        while (e >= 0 && !JS_Unwinding()) {
            // Later matches are found but stay as they are.
            if (matches.size() < kReplaceKeep) matches.push_back(EntriesOf(subject, vector, pairs));
            start = previous = e == previous ? e + 1 : e;
            pairs = JS_RegExpSearch(rx, subject, n, start, vector, kVectorSize, false);
            e = pairs >= 0 ? vector[1] : -1;
        }
        if (e < 0 && !JS_Unwinding()) PutLastIndex(rx, 0);
    }
    if (JS_Unwinding()) return;
    if (matches.empty()) {
        result = s.value;  // nothing replaced: the subject itself
        return;
    }
    std::string out;
    const ScriptValue* replaceWith = isFunction ? replaceValue : &replacement.value;
    if (JS_ExpandReplacement(&out, isFunction, replaceWith, subject, n, &s.value, 0, matches) != CONV_DONE) return;
    ScriptValue_SetString(&result, out.c_str());
}

// The expansion of a replacement for a text search: "$$", "$&", "$`" and "$'".
std::string ExpandForText(const std::string& r, const std::string& before, const std::string& matched,
                          const std::string& after) {
    std::string out;
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i] != '$' || i + 1 >= r.size()) {
            out.push_back(r[i]);
            continue;
        }
        const char d = r[++i];
        if (d == '$') {
            out.push_back('$');
        } else if (d == '&') {
            out += matched;
        } else if (d == '`') {
            out += before;
        } else if (d == '\'') {
            out += after;
        } else {
            out.push_back('$');
            out.push_back(d);
        }
    }
    return out;
}

// `whole` is the subject's own value, which the result holds when no separator is found.
void SplitWithRegExp(VLObjectBase* array, VLObjectBase* rx, const ScriptValue* whole, const char* s, int32_t length,
                     int64_t limit) {
    int vector[kVectorSize];
    if (length == 0) {
        if (JS_RegExpExecOnce(rx, s, 0, 0, vector, kVectorSize) < 0) AppendText(array, s, 0);
        return;
    }
    int32_t i = 0, j = 0;
    int64_t count = 0;
    while (i < length) {
        const int r = JS_RegExpExecOnce(rx, s, length, i, vector, kVectorSize);
        // No match from i is no match from any later start either; an error ends the split too.
        if (r < 0) {
            if (r != PCRE_ERROR_NOMATCH) ReleaseConsole->Output("%s", JS_RegExpErrorLine(r, true));
            break;
        }
        i = i + 1;
        if (r > 0) {
            const int32_t b = vector[0], c = vector[1];
            if (c != j) {
                AppendText(array, s + j, static_cast<size_t>(b - j));
                if (++count == limit) return;
                i = c;
                for (int k = 1; k < r; ++k) {
                    const int a = vector[2 * k], z = vector[2 * k + 1];
                    AppendText(array, a >= 0 ? s + a : s, a >= 0 ? static_cast<size_t>(z - a) : 0);
                    if (++count == limit) return;
                }
                j = i;
            }
        }
    }
    if (j == 0) {
        Append(array, whole);
    } else {
        AppendText(array, s + j, static_cast<size_t>(length - j));
    }
}

// Writes the text of each span into the empty store, in order; a span without text leaves
// undefined. Neighbouring matches of the same text share one string, whose references are taken
// for a whole run at once.
void FillMatches(VLObjectBase* store, const char* subject, const std::deque<MatchSpan>& spans) {
    ScriptValue* cells = store->slots;
    ScriptValue text;
    size_t at = 0;
    for (auto span = spans.begin(); span != spans.end();) {
        if (span->start < 0) {
            ScriptValue* cell = &cells[at++];
            cell->v64 = 0;
            cell->kind = VALUE_UNDEFINED;  // a full match vector gives no text
            cell->flags = PROP_ATTRIBUTES;
            ++span;
            continue;
        }
        const auto size = static_cast<size_t>(span->end - span->start);
        ScriptValue_Free(&text);
        ScriptValue_InitString(&text, std::string(subject + span->start, size).c_str());
        auto run = span;
        while (run != spans.end() && run->start >= 0 && static_cast<size_t>(run->end - run->start) == size &&
               std::memcmp(subject + span->start, subject + run->start, size) == 0) {
            ++run;
        }
        const auto count = static_cast<int32_t>(run - span);
        for (int32_t k = 0; k < count; ++k) RefString_AddRef(text.str);  // one for each cell of the run
        for (int32_t k = 0; k < count; ++k) {
            ScriptValue* cell = &cells[at++];
            cell->v64 = 0;
            cell->str = text.str;
            cell->kind = VALUE_STRING;
            cell->flags = PROP_ATTRIBUTES;
        }
        span = run;
    }
    ScriptValue_Free(&text);
    store->slotCount = static_cast<int32_t>(at);
}

}  // namespace

void JS_String_Match(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    Text s;
    if (!JS_ReceiverText(self, &s.value)) return;
    ScriptValue holder;
    VLObjectBase* rx = nullptr;
    if (!RegExpOf(argc, args, &holder, &rx)) return;
    ContextStackScope keepPattern(rx);
    if (!GlobalOf(rx)) {
        JS_RegExp_Exec(result, AsSelf(rx), other, 1, &s.value);
        return;
    }
    PutLastIndex(rx, 0);
    // The matches are found first, as spans of the subject, and the Array is made once their number
    // is known. Only the first match goes through lastIndex: no script runs during the loop, so the
    // later writes could not be seen, and the last one (0, at the end) is made below. Going through
    // exec copied the whole subject twice for every match, and a write and a grown Array for each
    // made a match at every byte of a megabyte take seconds.
    const char* subject = s.Chars();
    const int32_t length = s.Length();
    int vector[kVectorSize];
    int32_t pairs = 0;
    int32_t end = JS_RegExpMatchLoop(rx, subject, length, vector, kVectorSize, &pairs, 0);
    if (JS_Unwinding()) return;
    // A deque grows by blocks without moving what it holds: a million spans were copied over and
    // over as a vector doubled.
    std::deque<MatchSpan> spans;
    int32_t previous = 0;
    while (end >= 0) {
        spans.push_back(pairs > 0 ? MatchSpan{vector[0], vector[1]} : MatchSpan{-1, -1});
        const int32_t start = end == previous ? end + 1 : end;
        previous = start;
        const int r = JS_RegExpSearch(rx, subject, length, start, vector, kVectorSize, false);
        pairs = r;
        end = r >= 0 ? vector[1] : -1;
    }
    PutLastIndex(rx, 0);
    ScriptValue_Clear(&result);
    if (spans.empty()) {
        result = ScriptValue::Null();
        return;
    }
    ScriptValue array;
    JS_NewArrayObject(&array, nullptr, nullptr, 0, nullptr);
    ContextStackScope keepArray(array.obj);
    // The store is looked up and sized once for all the matches.
    VLObjectBase* store = JS_ElementStore(array.obj);
    if (!store || !JS_ElementStore_Reserve(store, static_cast<uint32_t>(spans.size()))) return;
    FillMatches(store, subject, spans);
    result = array;
}

void JS_String_Replace(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Text s;
    if (!JS_ReceiverText(self, &s.value)) return;
    const ScriptValue undefined;
    const ScriptValue* searchValue = argc > 0 ? &args[0] : &undefined;
    const ScriptValue* replaceValue = argc > 1 ? &args[1] : &undefined;
    if (JS_IsRegExp(searchValue)) {
        ContextStackScope keep(searchValue->obj);
        ReplaceWithRegExp(result, searchValue->obj, s, replaceValue);
        return;
    }
    Text search;
    if (!ConvertText(searchValue, &search.value)) return;
    const std::string subject = s.Chars();
    const int32_t p = FindText(subject.c_str(), search.Chars());
    if (p < 0) {
        ScriptValue_SetString(&result, subject.c_str());
        return;
    }
    const std::string matched = search.Chars();
    const std::string before = subject.substr(0, p), after = subject.substr(p + matched.size());
    std::string middle;
    if (JS_IsCallable(replaceValue)) {
        ScriptValue arguments[3];
        ScriptValue_InitString(&arguments[0], matched.c_str());
        arguments[1] = ScriptValue::Real(p);
        arguments[2] = s.value;
        ScriptValue called;
        const int status = JS_Call(g_GlobalObject, &called, replaceValue, 3, arguments);
        for (ScriptValue& argument : arguments) ScriptValue_Free(&argument);
        Text text;
        const bool converted = status == 0 && !JS_Unwinding() && ConvertText(&called, &text.value);
        ScriptValue_Free(&called);
        if (!converted) return;
        middle = text.Chars();
    } else {
        Text replacement;
        if (!ConvertText(replaceValue, &replacement.value)) return;
        middle = ExpandForText(replacement.Chars(), before, matched, after);
    }
    ScriptValue_SetString(&result, (before + middle + after).c_str());
}

void JS_String_Search(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Text s;
    if (!JS_ReceiverText(self, &s.value)) return;
    ScriptValue holder;
    VLObjectBase* rx = nullptr;
    if (!RegExpOf(argc, args, &holder, &rx)) return;
    int vector[kSearchVectorSize];
    const int r = JS_RegExpSearch(rx, s.Chars(), s.Length(), 0, vector, kSearchVectorSize, true);
    result = ScriptValue::Real(r >= 0 ? vector[0] : -1);
}

void JS_String_Split(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Text s;
    if (!JS_ReceiverText(self, &s.value)) return;
    ScriptValue array;
    JS_NewArrayObject(&array, nullptr, nullptr, 8, nullptr);
    ContextStackScope keepArray(array.obj);
    int64_t limit = -1;  // none
    if (argc >= 2 && args[1].Kind() != VALUE_UNDEFINED) {
        ScriptValue number = ScriptValue::Real(0);
        if (F_JS_ToUint32(&number, &args[1]) == CONV_EXCEPTION) return;
        const auto n = static_cast<uint32_t>(number.real);
        limit = n >= 0x80000000u ? -1 : n;
    }
    const char* text = s.Chars();
    const int32_t length = s.Length();
    if (argc == 0 || args[0].Kind() == VALUE_UNDEFINED) {
        Append(array.obj, &s.value);
    } else if (JS_IsRegExp(&args[0])) {
        if (limit != 0) SplitWithRegExp(array.obj, args[0].obj, &s.value, text, length, limit);
    } else {
        Text separator;
        if (!ConvertText(&args[0], &separator.value)) return;
        const char* r = separator.Chars();
        if (limit == 0) {
        } else if (length == 0) {
            if (JS_SplitMatchString(text, 0, r) < 0) Append(array.obj, &s.value);
        } else {
            int32_t p = 0, q = 0;
            int64_t count = 0;
            bool done = false;
            while (q != length && !done) {
                const int32_t e = JS_SplitMatchString(text, q, r);
                if (e < 0 || e == p) {
                    ++q;
                    continue;
                }
                AppendText(array.obj, text + p, static_cast<size_t>(q - p));
                if (++count == limit) done = true;
                p = q = e;
            }
            if (!done) AppendText(array.obj, text + p, static_cast<size_t>(length - p));
        }
    }
    ScriptValue_Clear(&result);
    result = array;
}
