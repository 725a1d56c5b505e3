#include "platform/linux/dl_library_loader.h"

#include <dlfcn.h>

namespace nelvo {

void* DlLibraryLoader::open(const std::string& path) {
    // RTLD_NOW: a plug-in with unresolved symbols fails here, not in the
    // middle of a mode change. RTLD_LOCAL: its symbols stay its own.
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DlLibraryLoader::symbol(void* library, const char* name) { return ::dlsym(library, name); }

void DlLibraryLoader::close(void* library) { ::dlclose(library); }

}  // namespace nelvo
