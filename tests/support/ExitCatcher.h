#pragma once
// Turns an end of the process (a headless run that has started its game, a fatal error) into an
// exception for as long as the catcher lives, so that the test goes on to check what it names
// instead of ending its program before its assertions.

#include <functional>
#include <optional>

#include "Platform/ProcessExit.h"

struct ProcessExitRequest {
    int code;
};

class ExitCatcher {
public:
    ExitCatcher() : m_previous(Process_ExitHandler()) {
        Process_SetExitHandler([](int code) { throw ProcessExitRequest{code}; });
    }
    ~ExitCatcher() { Process_SetExitHandler(m_previous); }
    ExitCatcher(const ExitCatcher&) = delete;
    ExitCatcher& operator=(const ExitCatcher&) = delete;

    // Runs the step; the exit code when it would have ended the process, nothing when it returned.
    static std::optional<int> Run(const std::function<void()>& step) {
        try {
            step();
        } catch (const ProcessExitRequest& request) {
            return request.code;
        }
        return std::nullopt;
    }

private:
    ProcessExitHandler m_previous;
};
