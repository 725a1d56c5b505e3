#include "platform/linux/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_io.h"
#include "base/user_folders.h"

namespace nelvo {

namespace {

// Whether `path` still names the file open on `fd`: a lock taken on a file
// that was deleted (or replaced) meanwhile guards nothing.
bool stillNamed(int fd, const std::filesystem::path& path) {
    struct stat open {};
    struct stat named {};
    if (::fstat(fd, &open) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// A file deleted between our open and our lock is made again; a few rounds
// are plenty, since each needs a deletion in that instant.
constexpr int kLockAttempts = 5;

}  // namespace

SingleInstanceLock::SingleInstanceLock(std::filesystem::path folder) : folder_(std::move(folder)) {}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool SingleInstanceLock::acquire(const std::string& name) {
    if (fd_ >= 0) return true;
    failure_.clear();
    if (folder_.empty()) {
        failure_ = "no folder for the lock file (neither XDG_CONFIG_HOME nor a home folder is known)";
        return false;
    }
    int error = 0;
    if (!makeUserFolder(folder_, &error)) {
        failure_ = "cannot create the folder " + folder_.string() + " for the lock file: " + errnoText(error);
        return false;
    }
    const std::filesystem::path path = folder_ / (name + ".lock");
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // Not another copy: this one cannot tell whether one runs, and must say so.
            failure_ = "cannot create the lock file " + path.string() + ": " + errnoText(errno);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int lockError = errno;
            ::close(fd);
            if (lockError != EWOULDBLOCK) failure_ = "cannot lock " + path.string() + ": " + errnoText(lockError);
            return false;
        }
        if (stillNamed(fd, path)) {
            fd_ = fd;
            return true;
        }
        ::close(fd);
    }
    failure_ = "cannot lock " + path.string() + ": it keeps being deleted";
    return false;
}

}  // namespace nelvo
