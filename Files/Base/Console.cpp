#include "Files/Base/Console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "Platform/MemoryManager.h"
#include "host/os/Log.h"

bool g_ConsoleNewerEngine = true;
bool g_OutputDebugString = false;

namespace {

constexpr int kLineBuffer = 4096;
constexpr int kErrStreamInitial = 102400;
constexpr int kErrStreamLine = 16384;

std::string g_outputFile;
std::string g_debugOutputFile;
bool g_hasOutputFile = false;
bool g_hasDebugOutputFile = false;
std::mutex g_fileMutex;  // lines from worker threads must not interleave inside a file

DummyConsole g_dummyConsole;
TConsole g_releaseConsole(true);
TConsole g_outputConsole(false);
TConsole g_debugConsole(true);

void AppendToFile(const std::string& path, const char* text) {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    if (FILE* f = std::fopen(path.c_str(), "a+")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

// CR LF and LF CR pairs become one LF.
std::string FoldLineEnds(const char* text) {
    std::string out;
    out.reserve(std::strlen(text));
    for (const char* p = text; *p; ++p) {
        if ((p[0] == '\r' && p[1] == '\n') || (p[0] == '\n' && p[1] == '\r')) {
            out.push_back('\n');
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

}  // namespace

tagIConsole* ReleaseConsole = &g_releaseConsole;
tagIConsole* OutputConsole = &g_outputConsole;
tagIConsole* DebugConsole = &g_dummyConsole;

namespace {

// The host layer's own lines (a video driver that failed, a window that could not be made) are
// runtime warnings: they go wherever the release console goes now. Installed with the consoles, so
// every program that has them has it.
void HostLineToReleaseConsole(const char* text) { ReleaseConsole->Output("%s", text); }
const bool kHostLogRouted = (HostLog_SetSink(HostLineToReleaseConsole), true);

// The allocator's lines likewise: its warnings are runtime warnings, its usage line is output.
void MemoryWarningToReleaseConsole(const char* text) { ReleaseConsole->Output("%s", text); }
void MemoryUsageToOutputConsole(const char* text) { OutputConsole->Output("%s", text); }
const bool kMemoryLinesRouted =
    (g_MemoryManagerLines = {.warning = MemoryWarningToReleaseConsole, .usage = MemoryUsageToOutputConsole}, true);

}  // namespace

void Console_SetOutputFile(const char* utf8Path) {
    g_hasOutputFile = utf8Path != nullptr;
    g_outputFile = utf8Path ? utf8Path : "";
}

void Console_SetDebugOutputFile(const char* utf8Path) {
    g_hasDebugOutputFile = utf8Path != nullptr;
    g_debugOutputFile = utf8Path ? utf8Path : "";
    DebugConsole = utf8Path ? static_cast<tagIConsole*>(&g_debugConsole) : &g_dummyConsole;
}

const char* Console_OutputFile() { return g_hasOutputFile ? g_outputFile.c_str() : nullptr; }
const char* Console_DebugOutputFile() { return g_hasDebugOutputFile ? g_debugOutputFile.c_str() : nullptr; }

void TConsole::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    OutputV(format, args);
    va_end(args);
}

void TConsole::OutputV(const char* format, va_list args) {
    if (format == nullptr) return;
    if (!g_ConsoleNewerEngine) {
        std::vfprintf(stdout, format, args);
        std::fflush(stdout);
        return;
    }
    char buffer[kLineBuffer];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    if (g_OutputDebugString) std::fputs(buffer, stderr);
    if (m_debugFile && g_hasDebugOutputFile) AppendToFile(g_debugOutputFile, buffer);
    if (!m_debugFile && g_hasOutputFile) AppendToFile(g_outputFile, buffer);
    std::string folded = FoldLineEnds(buffer);
    std::fputs(folded.c_str(), stdout);
    std::fflush(stdout);
}

TErrStreamConsole::TErrStreamConsole()
    : m_capacity(kErrStreamInitial), m_text(static_cast<char*>(Mem_Alloc(kErrStreamInitial))) {}

TErrStreamConsole::~TErrStreamConsole() { Mem_Free(m_text); }

// Makes room for extra more characters and the terminating NUL.
void TErrStreamConsole::Reserve(size_t extra) {
    if (m_text && m_length + extra + 2 < m_capacity) return;
    size_t grown = m_capacity + extra + 1024;
    char* text = static_cast<char*>(Mem_ReAlloc(m_text, grown));
    if (!text) return;
    m_text = text;
    m_capacity = grown;
}

void TErrStreamConsole::Output(const char* format, ...) {
    if (format == nullptr) return;
    char line[kErrStreamLine];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    Append(line);
}

void TErrStreamConsole::Append(const char* text) {
    if (text == nullptr) return;
    size_t len = std::strlen(text);
    Reserve(len);
    if (!m_text || m_length + len + 1 > m_capacity) return;  // out of memory: the text stays as it was
    std::memcpy(m_text + m_length, text, len + 1);
    m_length += len;
}
