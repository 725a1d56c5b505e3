#pragma once
// Opening a document with the desktop's application for its type.
#include <filesystem>

namespace nelvo {

class Shell {
public:
    virtual ~Shell() = default;
    // Opens `file` (relative to the current directory, the program's folder)
    // without waiting for the application. Returns whether the opener was
    // started; false when the file does not exist. Thread-safe.
    virtual bool open(const std::filesystem::path& file) = 0;
};

}  // namespace nelvo
