#pragma once
// Consoles for tests that check what the runner prints.

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Files/Base/Console.h"

// Keeps every line written to it, and passes nothing on.
class CapturedConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
        char line[4096];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    // How many times the text holds what.
    int Count(const std::string& what) const {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    std::string text;
};

// Stands in one of the runner's console slots while it lives, keeping what is printed there.
class ConsoleCapture : public CapturedConsole {
public:
    explicit ConsoleCapture(tagIConsole*& slot) : m_slot(slot), m_previous(slot) { slot = this; }
    ~ConsoleCapture() override { m_slot = m_previous; }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

private:
    tagIConsole*& m_slot;
    tagIConsole* m_previous;
};
