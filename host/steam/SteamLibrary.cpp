/*
 * Serves entry points from one of two sources: the shared library, held as a dlopen handle, or an
 * in-process one, which takes precedence when set. A lookup gives null until a load has succeeded,
 * whichever source is in use. Changing the source closes the current one first, so the caller has
 * to load again.
 */
#include "host/steam/SteamLibrary.h"

#include <dlfcn.h>

#include <cerrno>
#include <string>

#include "host/os/Os.h"

namespace {

constexpr const char* kLibraryName = "libsteam_api.so";

void* g_handle = nullptr;
const HostSteamLibrary* g_inProcess = nullptr;
bool g_inProcessLoaded = false;

void* OpenShared() {
    const std::string program = HostOs_ExecutablePath();
    const size_t slash = program.find_last_of('/');
    if (slash != std::string::npos) {
        // The slash stays with the folder: /opt/game/run gives /opt/game/libsteam_api.so.
        const std::string beside = program.substr(0, slash + 1) + kLibraryName;
        if (void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    }
    return dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

bool HostSteam_LoadLibrary(int* error) {
    if (error) *error = 0;
    if (g_inProcess) {
        g_inProcessLoaded = true;
        return true;
    }
    // Repeated loads share one handle, so a single free closes it.
    if (g_handle) return true;
    errno = 0;
    g_handle = OpenShared();
    if (!g_handle && error) *error = errno;
    return g_handle != nullptr;
}

void* HostSteam_FindFunction(const char* name, int* error) {
    if (error) *error = 0;
    if (g_inProcess) return g_inProcessLoaded ? g_inProcess->find(name) : nullptr;
    if (!g_handle) return nullptr;
    errno = 0;
    void* entry = dlsym(g_handle, name);
    if (!entry && error) *error = errno;
    return entry;
}

void HostSteam_FreeLibrary() {
    g_inProcessLoaded = false;
    if (g_handle) {
        dlclose(g_handle);
        g_handle = nullptr;
    }
}

void HostSteam_UseLibrary(const HostSteamLibrary* library) {
    HostSteam_FreeLibrary();
    g_inProcess = library;
}
