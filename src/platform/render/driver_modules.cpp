#include "platform/render/driver_modules.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace cr::render {

#if defined(__SANITIZE_ADDRESS__)

namespace {

// Parts of the file names of Mesa's GL and EGL driver modules.
constexpr const char* kDriverModules[] = {"_dri.so",     "libgallium", "libEGL_mesa",
                                          "libGLX_mesa", "libglapi",   "libLLVM"};

int collect(dl_phdr_info* info, std::size_t, void* out) {
    const std::string name = info->dlpi_name ? info->dlpi_name : "";
    for (const char* part : kDriverModules) {
        if (name.find(part) != std::string::npos) {
            static_cast<std::vector<std::string>*>(out)->push_back(name);
            break;
        }
    }
    return 0;
}

}  // namespace

void keepDriverModulesForLeakReports() {
    std::vector<std::string> modules;
    dl_iterate_phdr(collect, &modules);
    // RTLD_NOLOAD: only modules already loaded; the handle is kept on purpose.
    for (const std::string& module : modules)
        (void)dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

#else

void keepDriverModulesForLeakReports() {}

#endif

}  // namespace cr::render
