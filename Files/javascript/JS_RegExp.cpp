// RegExp objects on PCRE's 8-bit matcher without UTF-8 mode: patterns and subjects are taken byte
// by byte, so every position a RegExp reports or reads ("index", "lastIndex") is a byte offset.
#include <pcre.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ValueOperators.h"
#include "Files/Code/ValueText.h"
#include "Files/Object/Instance.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_PatternLength.h"
#include "Files/javascript/JS_Standard.h"
#include "Files/javascript/JS_TextObjects.h"

namespace {

constexpr int kVectorSize = 100;
constexpr int kTestVectorSize = 30;

// The matcher backtracks on the native stack, one frame (about 500 bytes) per nested step: a few
// thousand steps keep it within a few megabytes whatever the subject's size. The call limit bounds
// the work at one start position. A match past either limit fails with an error code, which the
// callers report on the console and take as no match.
constexpr unsigned long kMatchRecursionLimit = 5000;
constexpr unsigned long kMatchCallLimit = 1000000;

// A step that compares a back-reference reads up to the subject's length, which the step limit
// does not see: a pattern with back-references gets as many steps as make this many bytes read
// on the subject's length (about a third of a second of comparing), and at least the floor.
constexpr double kBackReferenceBytes = 2e9;
constexpr unsigned long kBackReferenceStepFloor = 1000;

// The limits above hold at each start position; a search over many starts has this much time in
// all. The matcher calls back at every start it tries, and past the time the search ends as a
// match past the limits. (The library's own step count cannot serve: it starts again at every
// start and leaves out the steps that back up inside a repeated character.)
constexpr std::chrono::milliseconds kSearchTime{400};
constexpr unsigned kStartsBetweenClockReads = 64;

// The callout number the budgeted copy of a pattern calls at each start.
constexpr int kStartCallout = 255;

// The longest match for which a search looks for the pattern's required byte first and tries only
// the starts close enough before each one.
constexpr int32_t kWindowedSearchLimit = 1 << 16;

// The compiled pattern and its study data, freed with the object that owns them, and what a search
// asks of them each time. A pattern with a required byte and a bounded match length also has an
// anchored copy for the windowed search. The RegExp object points at it (its regexExtra), so a
// search finds it without a look-up.
class CompiledPattern : public ScriptOwnedObject {
public:
    CompiledPattern(pcre* code, pcre_extra* extra) : code(code), extra(extra) {}
    ~CompiledPattern() override {
        if (anchoredExtra) pcre_free_study(anchoredExtra);
        if (anchoredCode) pcre_free(anchoredCode);
        if (extra) pcre_free_study(extra);
        if (code) pcre_free(code);
    }
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;
    pcre* code;
    pcre_extra* extra;
    pcre* anchoredCode = nullptr;
    pcre_extra* anchoredExtra = nullptr;
    int32_t maxLength = -1;
    int required = -1;  // the byte every match holds (either case counts), or -1
    int backReferences = 0;
};

// The machine-code matcher keeps a frame on a stack of its own for each repeat of a group it may
// back up into (a few dozen bytes each). The library's default stack (32 KiB) ends such a repeat
// after about a thousand bytes of subject; this one grows as a search needs it, up to enough for
// a repeated group with captures over a 1 MiB subject. Its address space is reserved once and its
// pages are kept for the next search (searches run on the main thread only, one at a time).
constexpr int kMachineStackStart = 32 * 1024;
constexpr int kMachineStackLimit = 128 * 1024 * 1024;

pcre_jit_stack* MachineStack() {
    static pcre_jit_stack* const stack = pcre_jit_stack_alloc(kMachineStackStart, kMachineStackLimit);
    return stack;
}

// Study data with the match limits, compiled to machine code where the library can.
pcre_extra* Study(pcre* code, const char** error) {
    pcre_extra* extra = pcre_study(code, PCRE_STUDY_EXTRA_NEEDED | PCRE_STUDY_JIT_COMPILE, error);
    if (!extra) return nullptr;
    extra->flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    extra->match_limit = kMatchCallLimit;
    extra->match_limit_recursion = kMatchRecursionLimit;
    // Without machine code (or without the stack) the library ignores this and interprets.
    if (pcre_jit_stack* stack = MachineStack()) pcre_assign_jit_stack(extra, nullptr, stack);
    return extra;
}

// The time one search may take over all its starts, spent by the matcher's call at each start.
// The clock starts at the second start: a search that ends at its first (a match at every byte of
// a subject is a search for each) never reads it, and the first is bounded by the step limit.
class SearchBudget {
public:
    // False once the time is spent; the clock is read every few starts.
    bool Start() {
        if (m_spent) return false;
        ++m_starts;
        if (m_starts == 2) {
            m_deadline = std::chrono::steady_clock::now() + kSearchTime;
        } else if (m_starts % kStartsBetweenClockReads == 0) {
            m_spent = std::chrono::steady_clock::now() > m_deadline;
        }
        return !m_spent;
    }

private:
    std::chrono::steady_clock::time_point m_deadline;
    unsigned m_starts = 0;
    bool m_spent = false;
};

int OnStart(pcre_callout_block* block) {
    if (block->callout_number != kStartCallout || !block->callout_data) return 0;
    // A negative answer ends the search with it as the result.
    return static_cast<SearchBudget*>(block->callout_data)->Start() ? 0 : PCRE_ERROR_MATCHLIMIT;
}

// The source with a call to OnStart before everything else: the matcher makes it once at each
// start it tries. The group keeps the source's alternatives together and captures nothing, so
// the pattern matches what the source matches with the same groups.
std::string WithStartCallout(const std::string& source) {
    return "(?C" + std::to_string(kStartCallout) + ")(?:" + source + ")";
}

// The source compiled with the start callout; the source alone when that does not compile (a
// verb that must open the pattern), which then has the per-start limits only. Null, with the
// library's error for the source itself, when neither compiles.
pcre* CompileBudgeted(const std::string& source, int options, const char** error = nullptr) {
    const char* ignored = nullptr;
    int errorOffset = 0;
    if (pcre* code = pcre_compile(WithStartCallout(source).c_str(), options, &ignored, &errorOffset, nullptr)) {
        return code;
    }
    return pcre_compile(source.c_str(), options, error ? error : &ignored, &errorOffset, nullptr);
}

// One call of the matcher with the search's budget, and for a pattern with back-references the
// step limit that bounds their reading on this subject.
int BudgetedExec(const pcre* code, pcre_extra* extra, int backReferences, const char* subject, int32_t n, int32_t i,
                 int options, int* vector, int size, SearchBudget* budget) {
    if (!extra) return pcre_exec(code, extra, subject, n, i, options, vector, size);
    unsigned long limit = kMatchCallLimit;
    if (backReferences > 0) {
        const double steps = kBackReferenceBytes / (static_cast<double>(n) + 1);
        limit = steps >= kMatchCallLimit           ? kMatchCallLimit
                : steps <= kBackReferenceStepFloor ? kBackReferenceStepFloor
                                                   : static_cast<unsigned long>(steps);
    }
    extra->match_limit = limit;
    extra->flags |= PCRE_EXTRA_CALLOUT_DATA;
    extra->callout_data = budget;
    // A pattern the library says it compiled to machine code (which also proves it a compiled
    // pattern) is entered directly, without the general call's other checks: a global replace
    // calls once for every match.
    pcre_jit_stack* stack = MachineStack();
    int machineCode = 0;
    int r = PCRE_ERROR_JIT_BADOPTION;
    if (stack && pcre_fullinfo(code, extra, PCRE_INFO_JIT, &machineCode) == 0 && machineCode)
        r = pcre_jit_exec(code, extra, subject, n, i, options, vector, size, stack);
    if (r == PCRE_ERROR_JIT_BADOPTION) r = pcre_exec(code, extra, subject, n, i, options, vector, size);
    extra->callout_data = nullptr;
    extra->match_limit = kMatchCallLimit;
    return r;
}

// The byte every match holds (either case counts), or -1 when the library names none.
int RequiredByte(pcre* code, pcre_extra* extra) {
    int required = 0, flags = 0;
    if (pcre_fullinfo(code, extra, PCRE_INFO_REQUIREDCHARFLAGS, &flags) != 0 || (flags & 1) == 0) return -1;
    if (pcre_fullinfo(code, extra, PCRE_INFO_REQUIREDCHAR, &required) != 0 || required < 0 || required > 255) return -1;
    return required;
}

// Gives the pattern its anchored copy when a windowed search can use one.
void PrepareWindowedSearch(CompiledPattern* pattern, const std::string& source, int options) {
    if (pattern->required < 0) return;
    const int32_t longest = JS_PatternMaxLength(source.c_str(), kWindowedSearchLimit);
    if (longest <= 0) return;
    const char* error = nullptr;
    pcre* anchored = CompileBudgeted(source, options | PCRE_ANCHORED);
    if (!anchored) return;
    pcre_extra* extra = Study(anchored, &error);
    if (!extra) {
        pcre_free(anchored);
        return;
    }
    pattern->anchoredCode = anchored;
    pattern->anchoredExtra = extra;
    pattern->maxLength = longest;
}

const CompiledPattern* CompiledPatternOf(VLObjectBase* rx) {
    return static_cast<const CompiledPattern*>(rx->regexExtra);
}

bool ClassIs(VLObjectBase* object, const char* name) {
    return object && object->className && std::strcmp(object->className, name) == 0;
}

bool ReadBool(VLObjectBase* object, const char* name) {
    ScriptValue value;
    JS_Get(object, &value, name);
    // A missing property (RegExp.prototype has none of these) reads as undefined.
    const bool on = value.Kind() != VALUE_UNSET && VLGetBool(&value, 0);
    ScriptValue_Free(&value);
    return on;
}

int32_t ReadInt(VLObjectBase* object, const char* name) {
    ScriptValue value;
    JS_Get(object, &value, name);
    const uint32_t kind = value.Kind();
    const int32_t n = kind == VALUE_UNSET || kind == VALUE_UNDEFINED ? 0 : VLGetInt32(&value, 0);
    ScriptValue_Free(&value);
    return n;
}

std::string ReadText(VLObjectBase* object, const char* name) {
    ScriptValue value;
    JS_Get(object, &value, name);
    const char* text = value.Kind() == VALUE_STRING ? VLGetString(&value, 0) : "";
    std::string copy = text ? text : "";
    ScriptValue_Free(&value);
    return copy;
}

void PutLastIndex(VLObjectBase* rx, double value, bool throwFlag) {
    const ScriptValue number = ScriptValue::Real(value);
    JS_Put(rx, &number, "lastIndex", throwFlag);
}

// The text of a value for a RegExp; false when the method must return (an exception passes, or
// the TypeError with the message given was raised).
bool TextOf(const ScriptValue* value, std::string* out, const char* message) {
    ScriptValue text;
    const int status = F_JS_ToString(&text, value);
    if (status == CONV_DONE && text.Kind() == VALUE_STRING) {
        const char* chars = ScriptValue_GetCString(&text);
        *out = chars ? chars : "";
        ScriptValue_Free(&text);
        return true;
    }
    ScriptValue_Free(&text);
    if (status != CONV_EXCEPTION) JS_ThrowTypeError(message);
    return false;
}

// The subject of a search: the string a value converts to, whose bytes (up to the first NUL) are
// read where they lie. A subject of a megabyte is not copied for each search.
class Subject {
public:
    Subject() = default;
    ~Subject() { ScriptValue_Free(&m_value); }
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    // False when the method must return (an exception passes, or the TypeError with the message
    // given was raised).
    bool Convert(const ScriptValue* value, const char* message) {
        const int status = F_JS_ToString(&m_value, value);
        if (status == CONV_DONE && m_value.Kind() == VALUE_STRING) {
            const char* chars = ScriptValue_GetCString(&m_value);
            m_text = chars ? chars : "";
            m_size = static_cast<int32_t>(std::strlen(m_text));
            return true;
        }
        if (status != CONV_EXCEPTION) JS_ThrowTypeError(message);
        return false;
    }
    const char* Text() const { return m_text; }
    int32_t Size() const { return m_size; }
    const ScriptValue& Value() const { return m_value; }

private:
    ScriptValue m_value;
    const char* m_text = "";
    int32_t m_size = 0;
};

// One match call over the subject from i onwards: the matcher's result (>= 0 a match, -1 none).
int Search(VLObjectBase* rx, const Subject& subject, int32_t i, int* vector, int size, bool unknownSpelledRight) {
    return JS_RegExpSearch(rx, subject.Text(), subject.Size(), i, vector, size, unknownSpelledRight);
}

}  // namespace

namespace {

// Finds the pattern's required byte in the subject, in either case: the library does not say
// whether the byte is needed in either case ((?i) may stand anywhere in the pattern). Each case's
// next position is kept, so a walk through the subject reads it once.
class RequiredByteFinder {
public:
    RequiredByteFinder(int required, const char* subject, int32_t n) : subject(subject), n(n) {
        if (required < 0) return;  // never asked
        const auto byte = static_cast<unsigned char>(required);
        cases[0].byte = byte;
        cases[1].byte = static_cast<unsigned char>(std::islower(byte) ? std::toupper(byte) : std::tolower(byte));
        if (cases[1].byte == byte) cases[1].next = n;  // one case only
    }

    // The first position from `from` on holding the byte, or n when there is none.
    int32_t Next(int32_t from) {
        int32_t found = n;
        for (Case& c : cases) {
            if (c.next < from) {
                const void* at = std::memchr(subject + from, c.byte, static_cast<size_t>(n - from));
                c.next = at ? static_cast<int32_t>(static_cast<const char*>(at) - subject) : n;
            }
            if (c.next < found) found = c.next;
        }
        return found;
    }

private:
    struct Case {
        unsigned char byte = 0;
        int32_t next = -1;  // not looked for yet
    };
    Case cases[2];
    const char* subject;
    int32_t n;
};

// A search of a pattern whose matches are at most `maxLength` bytes long and hold the required
// byte: a match starting at s holds an occurrence before s + maxLength, so only the starts that
// close before each occurrence are tried, each with the anchored copy. On a long subject where the
// byte is rare this skips the starts that an unanchored search would try one by one in vain.
int WindowedSearch(const CompiledPattern& pattern, RequiredByteFinder& finder, const char* subject, int32_t n,
                   int32_t i, int* vector, int size, SearchBudget* budget) {
    for (int32_t from = i; from < n;) {
        const int32_t q = finder.Next(from);
        if (q >= n) return PCRE_ERROR_NOMATCH;
        const int32_t first = q - pattern.maxLength + 1 > from ? q - pattern.maxLength + 1 : from;
        for (int32_t s = first; s <= q; ++s) {
            const int r = BudgetedExec(pattern.anchoredCode, pattern.anchoredExtra, pattern.backReferences, subject, n,
                                       s, 0, vector, size, budget);
            if (r != PCRE_ERROR_NOMATCH) return r;
        }
        from = q + 1;
    }
    return PCRE_ERROR_NOMATCH;
}

}  // namespace

int JS_RegExpSearch(VLObjectBase* rx, const char* subject, int32_t n, int32_t i, int* vector, int size,
                    bool unknownSpelledRight) {
    if (i < 0 || i > n) return PCRE_ERROR_NOMATCH;
    SearchBudget budget;
    // The prototype has no compiled pattern: the matcher's own error for it.
    auto* code = static_cast<pcre*>(rx->regexPattern);
    const CompiledPattern* pattern = CompiledPatternOf(rx);
    int r = PCRE_ERROR_NOMATCH;
    const int required = pattern ? pattern->required : -1;
    RequiredByteFinder finder(required, subject, n);
    if (required >= 0 && finder.Next(i) >= n) {
        // The subject lacks a byte every match needs: no start can match.
    } else if (pattern && pattern->anchoredCode) {
        r = WindowedSearch(*pattern, finder, subject, n, i, vector, size, &budget);
    } else {
        // An unanchored match already tries every start from i on: "no match" settles the search.
        r = BudgetedExec(code, pattern ? pattern->extra : nullptr, pattern ? pattern->backReferences : 0, subject, n, i,
                         0, vector, size, &budget);
    }
    if (r >= 0 || r == PCRE_ERROR_NOMATCH) return r;
    ReleaseConsole->Output("%s", JS_RegExpErrorLine(r, unknownSpelledRight));
    return PCRE_ERROR_NOMATCH;
}

int JS_RegExpExecOnce(VLObjectBase* rx, const char* subject, int32_t n, int32_t i, int* vector, int size) {
    SearchBudget budget;
    const CompiledPattern* pattern = CompiledPatternOf(rx);
    return BudgetedExec(static_cast<pcre*>(rx->regexPattern), pattern ? pattern->extra : nullptr,
                        pattern ? pattern->backReferences : 0, subject, n, i, 0, vector, size, &budget);
}

namespace {

// The receiver as a RegExp, or null after TypeError "NoMessage".
VLObjectBase* RegExpReceiver(CInstance* self) {
    VLObjectBase* object = self;
    if (ClassIs(object, "RegExp")) return object;
    JS_ThrowTypeError("NoMessage");
    return nullptr;
}

int32_t StartOf(VLObjectBase* rx) { return ReadBool(rx, "global") ? ReadInt(rx, "lastIndex") : 0; }

void AppendElement(VLObjectBase* array, const ScriptValue* value) {
    VLObjectBase* store = JS_ElementStore(array);
    const auto index = static_cast<uint32_t>(store->slotCount);
    if (JS_Array_SetElement(store, index, value)) JS_ElementAt(store, index)->flags = PROP_ATTRIBUTES;
}

}  // namespace

const char* JS_RegExpErrorLine(int code, bool unknownSpelledRight) {
    switch (code) {
        case PCRE_ERROR_NULL: return "PCRE_ERROR_NULL error\n";
        case PCRE_ERROR_BADOPTION: return "PCRE_ERROR_BADOPTION error\n";
        case PCRE_ERROR_BADMAGIC: return "PCRE_ERROR_BADMAGIC error\n";
        case PCRE_ERROR_UNKNOWN_NODE: return "PCRE_ERROR_UNKNOWN_NODE error\n";
        case PCRE_ERROR_NOMEMORY: return "PCRE_ERROR_NOMEMORY error\n";
        default: return unknownSpelledRight ? "unknown error\n" : "unkown error\n";
    }
}

bool JS_IsRegExp(const ScriptValue* value) { return value->Kind() == VALUE_OBJECT && ClassIs(value->obj, "RegExp"); }

void JS_RegExpConstruct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue undefined;
    const ScriptValue& pattern = argc > 0 ? args[0] : undefined;
    const ScriptValue& flags = argc > 1 ? args[1] : undefined;
    ScriptValue_Clear(&result);
    VLObjectBase* rx = JS_MakePlainObject(&result);
    ContextStackScope keep(rx);
    rx->prototype = g_JSTextPrototypes.regExp;
    GC_WriteBarrier(rx, rx->prototype);
    rx->className = "RegExp";

    std::string source, flagText;
    if (JS_IsRegExp(&pattern)) {
        if (flags.Kind() != VALUE_UNDEFINED) {
            JS_ThrowTypeError("flags is not undefined at RegExp construction");
            return;
        }
        source = ReadText(pattern.obj, "source");
        if (ReadBool(pattern.obj, "global")) flagText += 'g';
        if (ReadBool(pattern.obj, "ignoreCase")) flagText += 'i';
        if (ReadBool(pattern.obj, "multiline")) flagText += 'm';
    } else {
        if (pattern.Kind() != VALUE_UNDEFINED &&
            !TextOf(&pattern, &source, "Could not convert pattern argument to a string in new RegExp")) {
            return;
        }
        if (flags.Kind() != VALUE_UNDEFINED &&
            !TextOf(&flags, &flagText, "Could not convert flags argument to a string in new RegExp")) {
            return;
        }
    }
    bool global = false, ignoreCase = false, multiline = false;
    for (char c : flagText) {
        bool* flag = c == 'g' ? &global : c == 'i' ? &ignoreCase : c == 'm' ? &multiline : nullptr;
        if (!flag || *flag) {
            JS_ThrowSyntaxError("malformed flags in RegExp");
            return;
        }
        *flag = true;
    }
    int options = PCRE_JAVASCRIPT_COMPAT;
    if (ignoreCase) options |= PCRE_CASELESS;
    if (multiline) options |= PCRE_MULTILINE;
    const char* error = nullptr;
    pcre* code = CompileBudgeted(source, options, &error);
    if (!code) {
        JS_ThrowSyntaxError(error ? error : "");
        return;
    }
    // The study data is always made: it carries the match limits. Where the library can, the
    // pattern is also compiled to machine code, which tries a start position many times faster
    // than the interpreting matcher (a repeat over a megabyte takes a second instead of minutes),
    // on the growing stack above; past its limit the match fails like one past the recursion limit.
    const char* studyError = nullptr;
    pcre_extra* extra = Study(code, &studyError);
    if (!extra) {
        pcre_free(code);
        JS_ThrowSyntaxError(studyError ? studyError : "");
        return;
    }
    auto* owner = new CompiledPattern(code, extra);
    owner->required = RequiredByte(code, extra);
    pcre_fullinfo(code, extra, PCRE_INFO_BACKREFMAX, &owner->backReferences);
    PrepareWindowedSearch(owner, source, options);
    rx->regexPattern = code;
    rx->regexExtra = owner;
    // The owner cell sits in an internal slot, out of reach of every property name.
    ScriptValue* cell = JS_InternalSlot(rx, JS_InternalSlot_Elements);
    *cell = ScriptValue::Owned(owner);

    rx->AddString("source", source.c_str(), 0);
    rx->AddBool("global", global, 0);
    rx->AddBool("ignoreCase", ignoreCase, 0);
    rx->AddBool("multiline", multiline, 0);
    rx->AddReal("lastIndex", 0, PROP_WRITABLE);
}

int32_t JS_RegExpMatchLoop(VLObjectBase* rx, const char* subject, int32_t length, int* vector, int32_t vectorSize,
                           int32_t* entryCount, int32_t start) {
    const int r = JS_RegExpSearch(rx, subject ? subject : "", subject ? length : 0, start, vector, vectorSize, false);
    if (r >= 0) {
        PutLastIndex(rx, vector[1], true);
        *entryCount = r;
        return vector[1];
    }
    PutLastIndex(rx, 0, false);
    return -1;
}

namespace {

// The match's Array: its "input" shares the subject's string.
void ArrayFromMatch(ScriptValue* result, VLObjectBase* rx, const Subject& subject, const int* vector, int r) {
    int groups = 0;
    const CompiledPattern* pattern = CompiledPatternOf(rx);
    pcre_fullinfo(static_cast<pcre*>(rx->regexPattern), pattern ? pattern->extra : nullptr, PCRE_INFO_CAPTURECOUNT,
                  &groups);
    ScriptValue_Clear(result);
    JS_NewArrayObject(result, nullptr, nullptr, groups + 1, nullptr);
    VLObjectBase* array = result->obj;
    ContextStackScope keep(array);
    ScriptValue index = ScriptValue::Real(vector[0]);
    JS_DefineValue(array, "index", &index, PROP_ATTRIBUTES);
    JS_DefineValue(array, "input", &subject.Value(), PROP_ATTRIBUTES);
    for (int k = 0; k <= groups; ++k) {
        ScriptValue element;
        // Groups above the highest that took part have no text; those below it that did not
        // take part have the empty text. A full vector (0) gives no text at all.
        if (r > 0 && k < r) {
            const int a = vector[2 * k], b = vector[2 * k + 1];
            ScriptValue_InitString(&element,
                                   a >= 0 ? std::string(subject.Text() + a, static_cast<size_t>(b - a)).c_str() : "");
        }
        AppendElement(array, &element);
        ScriptValue_Free(&element);
    }
    const ScriptValue length = ScriptValue::Real(groups + 1);
    JS_Put(array, &length, "length", false);
}

}  // namespace

void JS_RegExp_Exec(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* rx = RegExpReceiver(self);
    if (!rx) return;
    const ScriptValue undefined;
    Subject subject;
    if (!subject.Convert(argc > 0 ? &args[0] : &undefined,
                         "Could not convert pattern argument to a string in new RegExp")) {
        return;
    }
    int vector[kVectorSize];
    const int r = Search(rx, subject, StartOf(rx), vector, kVectorSize, false);
    if (r < 0) {
        PutLastIndex(rx, 0, false);
        ScriptValue_Clear(&result);
        result = ScriptValue::Null();
        return;
    }
    PutLastIndex(rx, vector[1], true);
    if (JS_Unwinding()) return;
    ArrayFromMatch(&result, rx, subject, vector, r);
}

void JS_RegExp_Test(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* rx = RegExpReceiver(self);
    if (!rx) return;
    const ScriptValue undefined;
    Subject subject;
    if (!subject.Convert(argc > 0 ? &args[0] : &undefined,
                         "Could not convert pattern argument to a string in new RegExp")) {
        return;
    }
    int vector[kTestVectorSize];
    result = ScriptValue::Bool(Search(rx, subject, StartOf(rx), vector, kTestVectorSize, false) >= 0);
}

void JS_RegExp_ToString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    VLObjectBase* rx = RegExpReceiver(self);
    if (!rx) return;
    std::string text = "/" + ReadText(rx, "source") + "/";
    if (ReadBool(rx, "global")) text += 'g';
    if (ReadBool(rx, "ignoreCase")) text += 'i';
    if (ReadBool(rx, "multiline")) text += 'm';
    ScriptValue_SetString(&result, text.c_str());
}

int JS_ExpandReplacement(std::string* out, bool isFunction, const ScriptValue* replaceValue, const char* subject,
                         int32_t subjectLength, const ScriptValue* subjectValue, int32_t start,
                         const std::vector<JSMatch>& matches) {
    out->reserve(out->size() + static_cast<size_t>(subjectLength));
    std::string replacement;
    if (!isFunction) {
        TextBuffer text;
        ScriptValue_ToText(text, *replaceValue);
        replacement = text.base ? std::string(text.base, text.length) : std::string();
    }
    int32_t copied = start;
    for (const JSMatch& match : matches) {
        const JSMatchEntry& whole = match[0];
        if (whole.start > copied) out->append(subject + copied, static_cast<size_t>(whole.start - copied));
        if (isFunction) {
            std::vector<ScriptValue> arguments(match.size() + 2);
            for (size_t k = 0; k < match.size(); ++k) {
                if (match[k].hasText) ScriptValue_InitString(&arguments[k], match[k].text.c_str());
            }
            arguments[match.size()] = ScriptValue::Real(whole.start);
            arguments[match.size() + 1] = *subjectValue;
            ScriptValue called;
            int status = 0;
            if (JS_IsFunctionObject(replaceValue)) {
                status = JS_CallFunction(g_GlobalObject, &called, static_cast<CScriptRef*>(replaceValue->obj),
                                         static_cast<int>(arguments.size()), arguments.data());
            }
            for (ScriptValue& argument : arguments) ScriptValue_Free(&argument);
            if (status == 2 || JS_Unwinding()) {
                ScriptValue_Free(&called);
                return CONV_EXCEPTION;
            }
            TextBuffer text;
            ScriptValue_ToText(text, called);
            if (text.base) out->append(text.base, text.length);
            ScriptValue_Free(&called);
        } else {
            const size_t n = replacement.size();
            for (size_t i = 0; i < n; ++i) {
                const char c = replacement[i];
                if (c != '$' || i + 1 >= n) {
                    out->push_back(c);
                    continue;
                }
                const char d = replacement[i + 1];
                if (d == '$') {
                    out->push_back('$');
                    ++i;
                } else if (d == '&') {
                    out->append(whole.text);
                    ++i;
                } else if (d == '`') {
                    if (whole.start > start) out->append(subject + start, static_cast<size_t>(whole.start - start));
                    ++i;
                } else if (d == '\'') {
                    if (whole.end < subjectLength) {
                        out->append(subject + whole.end, static_cast<size_t>(subjectLength - whole.end));
                    }
                    ++i;
                } else if (d >= '0' && d <= '9') {
                    size_t group = d - '0';
                    ++i;
                    if (match.size() >= 10 && i + 1 < n && replacement[i + 1] >= '0' && replacement[i + 1] <= '9') {
                        group = group * 10 + (replacement[i + 1] - '0');
                        ++i;
                    }
                    if (group < match.size() && match[group].hasText) out->append(match[group].text);
                } else {
                    out->push_back('$');
                    out->push_back(d);
                    ++i;
                }
            }
        }
        copied = whole.end;
    }
    if (copied < subjectLength) out->append(subject + copied, static_cast<size_t>(subjectLength - copied));
    return CONV_DONE;
}

void JS_InitRegExp() {
    pcre_callout = OnStart;
    ScriptValue prototypeValue;
    VLObjectBase* prototype = JS_MakePlainObject(&prototypeValue);
    ContextStackScope keepPrototype(prototype);  // not reachable from the global object until the end
    prototype->className = "RegExp";
    g_JSTextPrototypes.regExp = prototype;
    constexpr uint32_t kMethod = PROP_CONFIGURABLE | PROP_WRITABLE;
    JS_AddMethod(prototype, "toString", JS_RegExp_ToString, 0, kMethod);
    JS_AddMethod(prototype, "exec", JS_RegExp_Exec, 1, kMethod);
    JS_AddMethod(prototype, "test", JS_RegExp_Test, 1, kMethod);
    CScriptRef* constructor = JS_NewNativeFunction(JS_RegExpCall, 2);
    ContextStackScope keepConstructor(constructor);
    constructor->construct = JS_RegExpConstruct;
    const ScriptValue constructorValue = JS_ObjectValue(constructor);
    JS_DefineValue(prototype, "constructor", &constructorValue, 0);
    JS_SetInternalSlot(constructor, JS_InternalSlot_Prototype, &prototypeValue, kMethod);
    if (g_GlobalObject) g_GlobalObject->AddObject("RegExp", constructor, 0);
}
