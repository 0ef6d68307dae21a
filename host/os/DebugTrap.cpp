/*
 * Looks up TracerPid in /proc/self/status, where 0 means untraced, and raises SIGTRAP only for
 * another value; an unreadable file counts as untraced.
 */
#include "host/os/DebugTrap.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

bool HostOs_TracerAttached() {
    std::ifstream status("/proc/self/status");
    const std::string key = "TracerPid:";
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size()) != 0;
    }
    return false;
}

void HostOs_BreakIfTraced() {
    if (HostOs_TracerAttached()) std::raise(SIGTRAP);
}
