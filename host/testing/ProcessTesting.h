#pragma once
// Process tools for tests that need the operating system's help: a file-size limit that makes a
// write fail part way even for root, and a child process that can be killed in the middle of work.

#include <cstdint>
#include <functional>

// While it lives, files cannot grow past the given size; a write past it fails (the signal the
// system would send is ignored). The previous limit comes back when it goes.
class HostTestFileSizeLimit {
public:
    explicit HostTestFileSizeLimit(uint64_t bytes);
    ~HostTestFileSizeLimit();
    HostTestFileSizeLimit(const HostTestFileSizeLimit&) = delete;
    HostTestFileSizeLimit& operator=(const HostTestFileSizeLimit&) = delete;

private:
    uint64_t m_previous = 0;
    bool m_changed = false;
};

// Runs the body in a copy of this process that ends right after it without running exit
// handlers. The child's id (for HostProcess_HasEnded), or -1.
int64_t HostTest_StartChild(const std::function<void()>& body);
// Kills the child at once and waits until it has gone.
void HostTest_KillChild(int64_t child);
