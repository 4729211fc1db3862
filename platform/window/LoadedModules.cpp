#include "platform/window/LoadedModules.h"

#if defined(__SANITIZE_ADDRESS__)
#define TALVIRA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVIRA_LEAK_CHECKED 1
#endif
#endif

#if defined(TALVIRA_LEAK_CHECKED)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace Platform {

#if defined(TALVIRA_LEAK_CHECKED)

namespace {

int CollectName(dl_phdr_info* info, std::size_t, void* names) {
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        static_cast<std::vector<std::string>*>(names)->emplace_back(info->dlpi_name);
    return 0;
}

}  // namespace

void KeepLoadedModulesForLeakCheck() {
    // Opened outside the walk, which holds the loader's lock. The handles are
    // never closed: holding them is the point.
    std::vector<std::string> names;
    dl_iterate_phdr(&CollectName, &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

#else

void KeepLoadedModulesForLeakCheck() {}

#endif

}  // namespace Platform
