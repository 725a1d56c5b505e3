#pragma once
#include <string>

namespace nelvo {

// Loading a plug-in's shared library and looking up its entry points.
class SharedLibraryLoader {
public:
    virtual ~SharedLibraryLoader() = default;
    // Loads the library with every symbol resolved now and kept to itself;
    // null when it cannot be loaded.
    virtual void* open(const std::string& path) = 0;
    // The address of `name` in the library; null when it has none.
    virtual void* symbol(void* library, const char* name) = 0;
    virtual void close(void* library) = 0;
};

}  // namespace nelvo
