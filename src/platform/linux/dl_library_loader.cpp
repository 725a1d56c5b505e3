#include "platform/linux/dl_library_loader.h"

#include <dlfcn.h>

namespace nelvo {

DlLibraryLoader::DlLibraryLoader(std::filesystem::path folder) : folder_(std::move(folder)) {}

void* DlLibraryLoader::open(const std::string& path) {
    std::string resolved = path;
    const std::filesystem::path asked(path);
    if (!folder_.empty() && asked.parent_path() == ".") resolved = (folder_ / asked.filename()).string();
    // RTLD_NOW: a plug-in with unresolved symbols fails here, not in the
    // middle of a mode change. RTLD_LOCAL: its symbols stay its own.
    return ::dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DlLibraryLoader::symbol(void* library, const char* name) { return ::dlsym(library, name); }

void DlLibraryLoader::close(void* library) { ::dlclose(library); }

}  // namespace nelvo
