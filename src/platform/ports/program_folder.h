#pragma once
#include <filesystem>

namespace nelvo {

// Where the running executable lies: every relative path of the program
// resolves against this folder.
class ProgramFolder {
public:
    virtual ~ProgramFolder() = default;
    virtual std::filesystem::path folder() = 0;
};

}  // namespace nelvo
