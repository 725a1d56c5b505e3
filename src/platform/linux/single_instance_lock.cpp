#include "platform/linux/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_io.h"

namespace nelvo {

SingleInstanceLock::SingleInstanceLock(std::filesystem::path folder) : folder_(std::move(folder)) {}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool SingleInstanceLock::acquire(const std::string& name) {
    if (fd_ >= 0) return true;
    failure_.clear();
    if (folder_.empty()) {
        failure_ = "no private runtime folder for the lock file";
        return false;
    }
    std::filesystem::path path = folder_ / (name + ".lock");
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Not another copy: this one cannot tell whether one runs, and must say so.
        failure_ = "cannot create the lock file " + path.string() + ": " + errnoText(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) failure_ = "cannot lock " + path.string() + ": " + errnoText(error);
        return false;
    }
    fd_ = fd;
    return true;
}

}  // namespace nelvo
