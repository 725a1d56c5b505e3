#include "help/open_request.h"

#include <spawn.h>
#include <unistd.h>

#include <system_error>

extern char** environ;

namespace nelvo {

std::filesystem::path helpProgramFolder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !exe.is_absolute()) return {};
    std::filesystem::path folder = exe.parent_path();
    return canEnterFolder(folder) ? folder : std::filesystem::path();
}

bool canEnterFolder(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), X_OK) == 0;
}

std::vector<std::string> openCommand(const std::filesystem::path& file) {
    return {"xdg-open", file.string()};
}

int startDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return EINVAL;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The child is not waited for: NelvoHelp ends at once and the child is
    // handed to init, so no zombie stays behind.
    return ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
}

}  // namespace nelvo
