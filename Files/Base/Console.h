#pragma once
// Console objects: every diagnostic line of the runner is printed through one of them with a
// printf-style format.

#include <cstdarg>
#include <cstddef>

struct tagIConsole {
    virtual ~tagIConsole() = default;
    virtual bool IsReady() { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Discards everything.
class DummyConsole : public tagIConsole {
public:
    void Output(const char* /*format*/, ...) override __attribute__((format(printf, 2, 3))) {}
};

// Writes to standard output and, by its file flag, appends to the -debugoutput file (1) or the
// -output file (0).
class TConsole : public tagIConsole {
public:
    explicit TConsole(bool debugFile) : m_debugFile(debugFile) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void OutputV(const char* format, va_list args);

private:
    bool m_debugFile;
};

// Collects the text of an error report.
class TErrStreamConsole : public tagIConsole {
public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;
    // Formats one text (cut beyond 16383 characters) and appends it.
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    // Appends a finished text whole.
    void Append(const char* text);
    const char* Text() const { return m_text ? m_text : ""; }
    size_t Length() const { return m_length; }

private:
    void Reserve(size_t extra);

    size_t m_capacity;
    size_t m_length = 0;
    char* m_text;
};

extern tagIConsole* ReleaseConsole;  // runtime warnings and load failures
extern tagIConsole* OutputConsole;   // "ERROR!!! :: " lines, show_debug_message, debugger lines
extern tagIConsole* DebugConsole;    // start-up and loading trace; discarded unless -debugoutput

// Set while the command line is read. A null name stops writing to that file.
void Console_SetOutputFile(const char* utf8Path);
void Console_SetDebugOutputFile(const char* utf8Path);  // also makes the debug console print
const char* Console_OutputFile();
const char* Console_DebugOutputFile();

// Set by the data-file loader: the newer engine model folds CR LF and LF CR into LF and formats
// through a bounded buffer; the older one prints the format directly.
extern bool g_ConsoleNewerEngine;
// Set and cleared by the debugger link; lines then also go to standard error, where a debugger
// attached to the process reads its debug strings.
extern bool g_OutputDebugString;
