#pragma once
#include "platform/ports/program_folder.h"

namespace nelvo {

// The folder of /proc/self/exe, symbolic links resolved.
class ExecutableFolder : public ProgramFolder {
public:
    std::filesystem::path folder() override;
};

}  // namespace nelvo
