// Pattern matching on large subjects: each row runs one RegExp or String method as a script calls
// it on a subject of 1 MB (or the size given) and prints the wall time of the call and its result.
// Patterns that would backtrack without end or recurse past the matcher's limits end as no match
// with the matcher's console line; every call should finish within a second. When python3 is
// installed, each row's work done by Python's re (bench/regexp_peer.py) is timed beside it in
// processor time, as is the call (the machine is shared: wall-clock time counts the other
// programs' turns too), and the call should take at most five times as long; the global match and
// replace at every byte must. A call that takes under a tenth of a second is timed three times,
// and the best counts, on both sides.
//
// Usage: bench_regexp [BYTES [ROWS]] (ROWS: only the rows whose description holds this text, for a
// profile of one of them)
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
#include "host/process/HostProcess.h"
#include "bench/support/Usage.h"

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

// The receiver of the String methods: an object whose text is the subject, one string shared by
// every call, as a script's string is (the methods only take its text).
ScriptValue g_subject;
void SubjectText(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_ShareString(&result, g_subject.str);
}
VLObjectBase* MakeString(const std::string& text) {
    ScriptValue_SetString(&g_subject, text.c_str());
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

// Seconds of Python's re doing the row's work, or a negative number when it ran past the peer's
// time out (-1) or did not run (-2: no python3).
double PeerSeconds(const char* method, const char* pattern, const char* flags, const char* fill, char first, char last,
                   size_t bytes) {
    std::string output;
    const int code = HostProcess_RunCapture(
        "python3",
        {RUNNER_SOURCE_DIR "/bench/regexp_peer.py", method, pattern, flags && *flags ? flags : "-", fill,
         first ? std::string(1, first) : "-", last ? std::string(1, last) : "-", std::to_string(bytes)},
        output);
    if (code != 0) return -2;
    if (output.rfind("timeout", 0) == 0) return -1;
    char* end = nullptr;
    const double seconds = std::strtod(output.c_str(), &end);
    return end != output.c_str() ? seconds : -2;
}

struct Row {
    const char* what;
    const char* method;  // a RegExp method (exec, test) or a String method taking the RegExp
    const char* pattern;
    const char* flags;
    const char* fill;  // the subject is this text repeated to its size
    char last = 0;     // and ends with this byte (when given)
    char first = 0;    // and starts with this one (when given)
};

std::string Subject(const Row& row, size_t bytes) {
    std::string subject;
    subject.reserve(bytes);
    const size_t unit = std::strlen(row.fill);
    while (subject.size() + unit <= bytes) subject += row.fill;
    subject.append(row.fill, bytes - subject.size());
    if (row.first && !subject.empty()) subject.front() = row.first;
    if (row.last && !subject.empty()) subject.back() = row.last;
    return subject;
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_regexp [BYTES [ROWS]]")) return 0;
    const size_t bytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : size_t{1} << 20;
    const char* only = argc > 2 ? argv[2] : nullptr;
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
        {"literal, no match", "exec", "x", nullptr, "a"},
        {"literal, no match", "test", "x", nullptr, "a"},
        {"literal, no match", "search", "x", nullptr, "a"},
        {"literal, no match", "split", "x", nullptr, "a"},
        {"literal, no match, global", "replace", "x", "g", "a"},
        {"literal, every byte", "replace", "a", "g", "a"},
        {"alternation star, anchored", "test", "^(?:a|b)*$", nullptr, "a"},
        {"alternation star, then c", "test", "(?:a|b)*c", nullptr, "a"},
        {"alternation star, then c", "split", "(?:a|b)*c", nullptr, "a"},
        {"nested stars", "test", "^(a*)*$", nullptr, "a"},
        {"nested stars, then b", "test", "(a*)*b", nullptr, "a"},
        {"nested plus, then b", "test", "(a+)+b", nullptr, "a"},
        {"lazy dot, then x", "test", ".*?x", nullptr, "a"},
        {"class star, then x", "test", "[a-z]*x", nullptr, "a"},
        {"bounded repeat, then c", "test", "(?:a|b){0,200}c", nullptr, "a"},
        {"bounded repeat, c at the end", "test", "(?:a|b){0,200}c", nullptr, "a", 'c'},
        {"literal, every byte, global", "match", "a", "g", "a"},
        {"back-reference, then b", "test", "^(a+)\\1$", nullptr, "a", 'b'},
        {"bounded repeat, then c or d", "test", "(?:a|b){0,1000}(?:c|d)", nullptr, "a"},
        {"alternation star, c at the end", "test", "(?:a|b)*c", nullptr, "a", 'c'},
        {"quoted text with escapes", "test", "\"(?:[^\"\\\\]|\\\\.)*\"", nullptr, "a\\\"b", '"', '"'},
        {"repeated word group, anchored", "test", "^(\\w+\\s?)*$", nullptr, "abcde "},
    };
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("subject: %zu bytes\n", bytes);
    std::printf("%-30s %-8s %-22s %10s %10s %10s %7s  %s\n", "pattern", "method", "source", "seconds", "cpu",
                "python cpu", "ratio", "result");
    double worst = 0, worstRatio = 0, worstEveryByteRatio = 0;
    bool peerRan = false;
    for (const Row& row : rows) {
        if (only && !std::strstr(row.what, only)) continue;
        VLObjectBase* rx = MakeRegExp(row.pattern, row.flags);
        if (!rx) {
            std::printf("%-30s could not compile %s\n", row.what, row.pattern);
            continue;
        }
        const std::string subject = Subject(row, bytes);
        const std::string method = row.method;
        const bool onPattern = method == "exec" || method == "test";
        // The String object is made before the clock starts: only the method's call is timed.
        VLObjectBase* text = onPattern ? nullptr : MakeString(subject);
        ContextStackScope keep(text ? text : rx);
        // The arguments are made before the clock starts: only the method's call is timed. A quick
        // call is timed three times and the best counts, as the peer's; so is the anchored
        // alternation star however long it takes, whose first call also grows the matcher's stack.
        const int linesBefore = console.lines;
        double seconds = 1e300, cpu = 1e300;
        std::string result;
        const bool alwaysThree = std::strcmp(row.pattern, "^(?:a|b)*$") == 0;
        for (int round = 0; round < 3 && (round == 0 || seconds < 0.1 || alwaysThree); ++round) {
            std::vector<ScriptValue> args;
            if (onPattern) {
                args = {Text(subject)};
            } else if (method == "replace") {
                args = {JS_ObjectValue(rx), Text("y")};
            } else {
                args = {JS_ObjectValue(rx)};
            }
            const auto start = std::chrono::steady_clock::now();
            const std::clock_t cpuStart = std::clock();
            result = CallMethod(onPattern ? rx : text, row.method, std::move(args));
            const double tookCpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            seconds = took < seconds ? took : seconds;
            cpu = tookCpu < cpu ? tookCpu : cpu;
        }
        worst = seconds > worst ? seconds : worst;
        JS_ResetExceptions();
        const double peer = PeerSeconds(row.method, row.pattern, row.flags, row.fill, row.first, row.last, bytes);
        char peerText[32] = "-", ratioText[16] = "-";
        if (peer == -1) std::snprintf(peerText, sizeof peerText, "timeout");
        if (peer >= 0) {
            peerRan = true;
            const double ratio = cpu / (peer > 1e-6 ? peer : 1e-6);
            worstRatio = ratio > worstRatio ? ratio : worstRatio;
            if (std::strstr(row.what, "every byte")) {
                worstEveryByteRatio = ratio > worstEveryByteRatio ? ratio : worstEveryByteRatio;
            }
            std::snprintf(peerText, sizeof peerText, "%.4f", peer);
            std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
        }
        std::printf("%-30s %-8s %-22s %10.4f %10.4f %10s %7s  %s%s\n", row.what, row.method, row.pattern, seconds, cpu,
                    peerText, ratioText, result.c_str(),
                    console.lines > linesBefore ? " (past the matcher's limits)" : "");
    }
    if (!only) {
        // A String object of the subject, as `new String(text)` makes it.
        ScriptValue object, text = Text(std::string(bytes, 'a'));
        const auto start = std::chrono::steady_clock::now();
        JS_StringConstruct(object, nullptr, nullptr, 1, &text);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = seconds > worst ? seconds : worst;
        std::printf("%-30s %-8s %-22s %10.4f %10s %10s %7s  %s\n", "String object of the subject", "new", "", seconds,
                    "-", "-", "-", object.Kind() == VALUE_OBJECT ? "object" : "?");
        ScriptValue_Free(&text);
        ScriptValue_Free(&object);
    }
    std::printf("slowest call: %.4f s (%s a second)\n", worst, worst < 1.0 ? "within" : "OVER");
    if (peerRan) {
        std::printf("largest ratio to Python's re: %.2f (%s 5)\n", worstRatio, worstRatio <= 5 ? "within" : "OVER");
        std::printf("global match and replace at every byte: largest ratio %.2f (%s 5)\n", worstEveryByteRatio,
                    worstEveryByteRatio <= 5 ? "within" : "OVER");
    } else {
        std::printf("largest ratio to Python's re: - (python3 did not run)\n");
    }
    return 0;
}
