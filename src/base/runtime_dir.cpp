#include "base/runtime_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace nelvo {

namespace {

// Another user could have made the folder first in the shared /tmp to catch
// our sockets; so the folder is opened without following links and checked
// through the open descriptor.
bool verifyPrivateFolder(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        std::cerr << "nelvo: cannot open " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!ok) {
        std::cerr << "nelvo: cannot examine " << path << "\n";
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700) {
        std::cerr << "nelvo: refusing " << path
                  << ": it must be a folder owned by this user with mode 0700\n";
        return false;
    }
    return true;
}

}  // namespace

bool ensurePrivateFolder(const std::filesystem::path& folder) {
    const std::string& path = folder.native();
    if (::mkdir(path.c_str(), 0700) == 0) {
        // A restrictive umask may have taken bits we need; we just made it, so set them.
        ::chmod(path.c_str(), 0700);
    } else if (errno != EEXIST) {
        std::cerr << "nelvo: cannot create " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    return verifyPrivateFolder(path);
}

std::filesystem::path runtimeDir() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return xdg;
    std::filesystem::path path = "/tmp/nelvo-" + std::to_string(::geteuid());
    return ensurePrivateFolder(path) ? path : std::filesystem::path{};
}

}  // namespace nelvo
