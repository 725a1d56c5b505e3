/*
 * Finds the running program's folder through the kernel's /proc/self/exe link, or gives an empty
 * path on failure.
 */
#include "platform/linux/executable_folder.h"

#include <system_error>

namespace nelvo {

std::filesystem::path ExecutableFolder::folder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return exe.parent_path();
}

}  // namespace nelvo
