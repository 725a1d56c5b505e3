#pragma once
#include <filesystem>

#include "platform/ports/shared_library_loader.h"

namespace nelvo {

// Shared libraries through the dynamic linker (dlopen, dlsym, dlclose).
class DlLibraryLoader : public SharedLibraryLoader {
public:
    // With a folder, a library asked for by a bare name ("./Danto.so") is
    // taken from that folder instead: each machine has its own plug-in.
    explicit DlLibraryLoader(std::filesystem::path folder = {});

    void* open(const std::string& path) override;
    void* symbol(void* library, const char* name) override;
    void close(void* library) override;

private:
    std::filesystem::path folder_;
};

}  // namespace nelvo
