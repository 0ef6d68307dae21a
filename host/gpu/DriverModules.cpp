// Keeping the GL driver's libraries loaded (DriverModules.h).

#include "host/gpu/DriverModules.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace host::gpu {

void KeepLoadedModulesResident() {
    std::vector<std::string> modules;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && info->dlpi_name[0]) {
                static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
            }
            return 0;
        },
        &modules);
    // With RTLD_NOLOAD nothing new is loaded: a library already in only gains RTLD_NODELETE. The
    // reference each call adds is kept on purpose.
    for (const std::string& module : modules) dlopen(module.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace host::gpu
