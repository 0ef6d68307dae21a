// Pattern matching on large subjects: each row runs one RegExp or String method as a script calls
// it on a subject of 1 MB (or the size given) and prints the wall time of the call and its result.
// Patterns that would backtrack without end or recurse past the matcher's limits end as no match
// with the matcher's console line; every call should finish within a second.
//
// Usage: bench_regexp [BYTES]
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"
#include "Files/javascript/JS_TextObjects.h"

namespace {

// Counts the matcher's console lines instead of printing one per call.
struct CountingConsole : tagIConsole {
    void Output(const char*, ...) override { ++lines; }
    int lines = 0;
};

ScriptValue Text(const std::string& text) {
    ScriptValue value;
    ScriptValue_InitString(&value, text.c_str());
    return value;
}

VLObjectBase* MakeRegExp(const char* pattern, const char* flags) {
    ScriptValue object;
    ScriptValue args[2] = {Text(pattern), flags ? Text(flags) : ScriptValue()};
    JS_RegExpConstruct(object, nullptr, nullptr, flags ? 2 : 1, args);
    for (ScriptValue& arg : args) ScriptValue_Free(&arg);
    return object.Kind() == VALUE_OBJECT ? object.obj : nullptr;
}

// The receiver of the String methods: an object whose text is the subject. (A String object of a
// megabyte takes minutes to make, one property per character; the methods only take its text.)
std::string g_subject;
void SubjectText(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_SetString(&result, g_subject.c_str());
}
VLObjectBase* MakeString(const std::string& text) {
    g_subject = text;
    ScriptValue holder;
    VLObjectBase* object = JS_MakePlainObject(&holder);
    const ScriptValue method = JS_ObjectValue(JS_NewNativeFunction(SubjectText, 0));
    object->AddValue("toString", &method, 0);
    return object;
}

bool ClassIs(VLObjectBase* object, const char* name) {
    return object->className && std::strcmp(object->className, name) == 0;
}

// The method of the receiver (a String method for any other object) called with the arguments; the result's kind and
// number, as text.
std::string CallMethod(VLObjectBase* receiver, const char* name, std::vector<ScriptValue> args) {
    ScriptValue method, result;
    JS_Get(ClassIs(receiver, "RegExp") ? receiver : g_JSTextPrototypes.string, &method, name);
    JS_CallFunction(receiver, &result, static_cast<CScriptRef*>(method.obj), static_cast<int>(args.size()),
                    args.data());
    for (ScriptValue& arg : args) ScriptValue_Free(&arg);
    ScriptValue_Free(&method);
    char text[64];
    switch (result.Kind()) {
        case VALUE_NULL: return "null";
        case VALUE_BOOL: return result.real != 0 ? "true" : "false";
        case VALUE_REAL: std::snprintf(text, sizeof text, "%g", result.real); return text;
        case VALUE_STRING:
            std::snprintf(text, sizeof text, "text of %zu bytes", std::strlen(ScriptValue_GetCString(&result)));
            return text;
        case VALUE_OBJECT: return "object";
        default: return "?";
    }
}

struct Row {
    const char* what;
    const char* method;  // a RegExp method (exec, test) or a String method taking the RegExp
    const char* pattern;
    const char* flags;
    char fill;      // the subject is this byte repeated
    char last = 0;  // and ends with this one (when given)
};

}  // namespace

int main(int argc, char** argv) {
    const size_t bytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : size_t{1} << 20;
    Runner_ResetAll();
    Variable_InitNameTables(4, 4, 0);
    Variable_SetObjectModel(true);
    g_GlobalObject = VLObjectBase_Alloc(1, VALUE_UNSET, false);
    JS_SetOrdinary(g_GlobalObject, "global");
    g_ErrorQuietProbe = true;
    JS_InitStandardObjects();
    CountingConsole console;
    ReleaseConsole = &console;

    const Row rows[] = {
        {"literal, no match", "exec", "x", nullptr, 'a'},
        {"literal, no match", "test", "x", nullptr, 'a'},
        {"literal, no match", "search", "x", nullptr, 'a'},
        {"literal, no match", "split", "x", nullptr, 'a'},
        {"literal, no match, global", "replace", "x", "g", 'a'},
        {"literal, every byte", "replace", "a", "g", 'a'},
        {"alternation star, anchored", "test", "^(?:a|b)*$", nullptr, 'a'},
        {"alternation star, then c", "test", "(?:a|b)*c", nullptr, 'a'},
        {"alternation star, then c", "split", "(?:a|b)*c", nullptr, 'a'},
        {"nested stars", "test", "^(a*)*$", nullptr, 'a'},
        {"nested stars, then b", "test", "(a*)*b", nullptr, 'a'},
        {"nested plus, then b", "test", "(a+)+b", nullptr, 'a'},
        {"lazy dot, then x", "test", ".*?x", nullptr, 'a'},
        {"class star, then x", "test", "[a-z]*x", nullptr, 'a'},
        {"bounded repeat, then c", "test", "(?:a|b){0,200}c", nullptr, 'a'},
        {"bounded repeat, c at the end", "test", "(?:a|b){0,200}c", nullptr, 'a', 'c'},
        {"literal, every byte, global", "match", "a", "g", 'a'},
        {"back-reference, then b", "test", "^(a+)\\1$", nullptr, 'a', 'b'},
        {"bounded repeat, then c or d", "test", "(?:a|b){0,1000}(?:c|d)", nullptr, 'a'},
    };
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("subject: %zu bytes\n", bytes);
    std::printf("%-30s %-8s %-18s %10s  %s\n", "pattern", "method", "source", "seconds", "result");
    double worst = 0;
    for (const Row& row : rows) {
        VLObjectBase* rx = MakeRegExp(row.pattern, row.flags);
        if (!rx) {
            std::printf("%-30s could not compile %s\n", row.what, row.pattern);
            continue;
        }
        std::string subject(bytes, row.fill);
        if (row.last && !subject.empty()) subject.back() = row.last;
        const std::string method = row.method;
        const bool onPattern = method == "exec" || method == "test";
        // The String object is made before the clock starts: only the method's call is timed.
        VLObjectBase* text = onPattern ? nullptr : MakeString(subject);
        ContextStackScope keep(text ? text : rx);
        const int linesBefore = console.lines;
        const auto start = std::chrono::steady_clock::now();
        std::string result;
        if (onPattern) {
            result = CallMethod(rx, row.method, {Text(subject)});
        } else if (method == "replace") {
            result = CallMethod(text, row.method, {JS_ObjectValue(rx), Text("y")});
        } else {
            result = CallMethod(text, row.method, {JS_ObjectValue(rx)});
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = seconds > worst ? seconds : worst;
        JS_ResetExceptions();
        std::printf("%-30s %-8s %-18s %10.4f  %s%s\n", row.what, row.method, row.pattern, seconds, result.c_str(),
                    console.lines > linesBefore ? " (past the matcher's limits)" : "");
    }
    {
        // A String object of the subject, as `new String(text)` makes it.
        ScriptValue object, text = Text(std::string(bytes, 'a'));
        const auto start = std::chrono::steady_clock::now();
        JS_StringConstruct(object, nullptr, nullptr, 1, &text);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = seconds > worst ? seconds : worst;
        std::printf("%-30s %-8s %-18s %10.4f  %s\n", "String object of the subject", "new", "", seconds,
                    object.Kind() == VALUE_OBJECT ? "object" : "?");
        ScriptValue_Free(&text);
        ScriptValue_Free(&object);
    }
    std::printf("slowest call: %.4f s (%s a second)\n", worst, worst < 1.0 ? "within" : "OVER");
    return 0;
}
