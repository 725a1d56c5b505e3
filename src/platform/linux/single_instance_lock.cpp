#include "platform/linux/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace nelvo {

SingleInstanceLock::SingleInstanceLock(std::filesystem::path folder) : folder_(std::move(folder)) {}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool SingleInstanceLock::acquire(const std::string& name) {
    if (fd_ >= 0) return true;
    if (folder_.empty()) return false;
    std::filesystem::path path = folder_ / (name + ".lock");
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

}  // namespace nelvo
