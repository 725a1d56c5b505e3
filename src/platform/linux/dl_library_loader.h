#pragma once
#include "platform/ports/shared_library_loader.h"

namespace nelvo {

// Shared libraries through the dynamic linker (dlopen, dlsym, dlclose).
class DlLibraryLoader : public SharedLibraryLoader {
public:
    void* open(const std::string& path) override;
    void* symbol(void* library, const char* name) override;
    void close(void* library) override;
};

}  // namespace nelvo
