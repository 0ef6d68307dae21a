/*
 * Asks the system about the machine and the process's priority, turning a failed query into an
 * empty text, false or 0 instead of an error.
 */
#include "host/os/SystemInfo.h"

#include <ifaddrs.h>
#include <sys/resource.h>
#include <net/if.h>
#include <sys/utsname.h>

#include <cctype>
#include <cerrno>
#include <fstream>

std::string HostOs_KernelRelease() {
    struct utsname names {};
    return uname(&names) == 0 ? std::string(names.release) : std::string();
}

bool HostOs_NetworkConnected() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (ifaddrs* entry = list; entry && !connected; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // The address is tested because getifaddrs also lists interfaces that have none.
        connected = entry->ifa_addr != nullptr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return connected;
}

std::string HostOs_MachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream file(path);
        std::string id;
        if (!file || !std::getline(file, id)) continue;
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
        // A blank first line counts as no id, so the second path is tried.
        if (!id.empty()) return id;
    }
    return {};
}

int HostOs_ProcessNice() {
    // -1 is a valid nice value as well as the error result, so only errno tells them apart.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? nice : 0;
}

bool HostOs_SetProcessNice(int nice) { return setpriority(PRIO_PROCESS, 0, nice) == 0; }
