// RegExp objects on PCRE's 8-bit matcher without UTF-8 mode: patterns and subjects are taken byte
// by byte, so every position a RegExp reports or reads ("index", "lastIndex") is a byte offset.
#include <pcre.h>

#include <cctype>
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

// The compiled pattern and its study data, freed with the object that owns them.
class CompiledPattern : public ScriptOwnedObject {
public:
    CompiledPattern(pcre* code, pcre_extra* extra) : code(code), extra(extra) {}
    ~CompiledPattern() override {
        if (extra) pcre_free_study(extra);
        if (code) pcre_free(code);
    }
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;
    pcre* code;
    pcre_extra* extra;
};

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

// One match call over the subject from i onwards: the matcher's result (>= 0 a match, -1 none).
int Search(VLObjectBase* rx, const std::string& subject, int32_t i, int* vector, int size, bool unknownSpelledRight) {
    return JS_RegExpSearch(rx, subject.data(), static_cast<int32_t>(subject.size()), i, vector, size,
                           unknownSpelledRight);
}

}  // namespace

namespace {

// False when the pattern needs a byte (in either case) that the subject lacks from `start` on:
// then no start can match, and the search need not try each of them.
bool HasRequiredByte(VLObjectBase* rx, const char* subject, int32_t n, int32_t start) {
    int required = 0, flags = 0;
    auto* code = static_cast<pcre*>(rx->regexPattern);
    auto* extra = static_cast<pcre_extra*>(rx->regexExtra);
    if (pcre_fullinfo(code, extra, PCRE_INFO_REQUIREDCHARFLAGS, &flags) != 0 || (flags & 1) == 0) return true;
    if (pcre_fullinfo(code, extra, PCRE_INFO_REQUIREDCHAR, &required) != 0 || required < 0 || required > 255)
        return true;
    const char* from = subject + start;
    const auto length = static_cast<size_t>(n - start);
    const auto byte = static_cast<unsigned char>(required);
    if (std::memchr(from, byte, length)) return true;
    // The library does not say whether the byte is needed in either case ((?i) may stand
    // anywhere in the pattern): the other case counts too.
    const int other = std::islower(byte) ? std::toupper(byte) : std::tolower(byte);
    return other != byte && std::memchr(from, other, length) != nullptr;
}

}  // namespace

int JS_RegExpSearch(VLObjectBase* rx, const char* subject, int32_t n, int32_t i, int* vector, int size,
                    bool unknownSpelledRight) {
    if (i < 0 || i > n) return PCRE_ERROR_NOMATCH;
    if (rx->regexPattern && !HasRequiredByte(rx, subject, n, i)) return PCRE_ERROR_NOMATCH;
    // An unanchored match already tries every start from i on: "no match" settles the search.
    const int r = pcre_exec(static_cast<pcre*>(rx->regexPattern), static_cast<pcre_extra*>(rx->regexExtra), subject, n,
                            i, 0, vector, size);
    if (r >= 0 || r == PCRE_ERROR_NOMATCH) return r;
    ReleaseConsole->Output("%s", JS_RegExpErrorLine(r, unknownSpelledRight));
    return PCRE_ERROR_NOMATCH;
}

int JS_RegExpExecOnce(VLObjectBase* rx, const char* subject, int32_t n, int32_t i, int* vector, int size) {
    return pcre_exec(static_cast<pcre*>(rx->regexPattern), static_cast<pcre_extra*>(rx->regexExtra), subject, n, i, 0,
                     vector, size);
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
    int errorOffset = 0;
    pcre* code = pcre_compile(source.c_str(), options, &error, &errorOffset, nullptr);
    if (!code) {
        JS_ThrowSyntaxError(error ? error : "");
        return;
    }
    // The study data is always made: it carries the match limits. Where the library can, the
    // pattern is also compiled to machine code, which tries a start position many times faster
    // than the interpreting matcher (a repeat over a megabyte takes a second instead of minutes);
    // its backtracking stack is the library's own small one, so past it the match fails like one
    // past the recursion limit.
    const char* studyError = nullptr;
    pcre_extra* extra = pcre_study(code, PCRE_STUDY_EXTRA_NEEDED | PCRE_STUDY_JIT_COMPILE, &studyError);
    if (!extra) {
        pcre_free(code);
        JS_ThrowSyntaxError(studyError ? studyError : "");
        return;
    }
    extra->flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    extra->match_limit = kMatchCallLimit;
    extra->match_limit_recursion = kMatchRecursionLimit;
    auto* owner = new CompiledPattern(code, extra);
    rx->regexPattern = code;
    rx->regexExtra = extra;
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

void JS_RegExpArrayFromMatch(ScriptValue* result, VLObjectBase* rx, const std::string& subject, const int* vector,
                             int r) {
    int groups = 0;
    pcre_fullinfo(static_cast<pcre*>(rx->regexPattern), static_cast<pcre_extra*>(rx->regexExtra),
                  PCRE_INFO_CAPTURECOUNT, &groups);
    ScriptValue_Clear(result);
    JS_NewArrayObject(result, nullptr, nullptr, groups + 1, nullptr);
    VLObjectBase* array = result->obj;
    ContextStackScope keep(array);
    ScriptValue index = ScriptValue::Real(vector[0]);
    JS_DefineValue(array, "index", &index, PROP_ATTRIBUTES);
    ScriptValue input;
    ScriptValue_InitString(&input, subject.c_str());
    JS_DefineValue(array, "input", &input, PROP_ATTRIBUTES);
    ScriptValue_Free(&input);
    for (int k = 0; k <= groups; ++k) {
        ScriptValue element;
        // Groups above the highest that took part have no text; those below it that did not
        // take part have the empty text. A full vector (0) gives no text at all.
        if (r > 0 && k < r) {
            const int a = vector[2 * k], b = vector[2 * k + 1];
            ScriptValue_InitString(&element, a >= 0 ? subject.substr(a, b - a).c_str() : "");
        }
        AppendElement(array, &element);
        ScriptValue_Free(&element);
    }
    const ScriptValue length = ScriptValue::Real(groups + 1);
    JS_Put(array, &length, "length", false);
}

void JS_RegExp_Exec(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* rx = RegExpReceiver(self);
    if (!rx) return;
    const ScriptValue undefined;
    std::string subject;
    if (!TextOf(argc > 0 ? &args[0] : &undefined, &subject,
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
    JS_RegExpArrayFromMatch(&result, rx, subject, vector, r);
}

void JS_RegExp_Test(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    VLObjectBase* rx = RegExpReceiver(self);
    if (!rx) return;
    const ScriptValue undefined;
    std::string subject;
    if (!TextOf(argc > 0 ? &args[0] : &undefined, &subject,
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
    const std::string s(subject, static_cast<size_t>(subjectLength));
    std::string replacement;
    if (!isFunction) {
        TextBuffer text;
        ScriptValue_ToText(text, *replaceValue);
        replacement = text.base ? std::string(text.base, text.length) : std::string();
    }
    int32_t copied = start;
    for (const JSMatch& match : matches) {
        const JSMatchEntry& whole = match[0];
        if (whole.start > copied) out->append(s, copied, whole.start - copied);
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
                    if (whole.start > start) out->append(s, start, whole.start - start);
                    ++i;
                } else if (d == '\'') {
                    if (whole.end < subjectLength) out->append(s, whole.end, std::string::npos);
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
    if (copied < subjectLength) out->append(s, copied, std::string::npos);
    return CONV_DONE;
}

void JS_InitRegExp() {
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
