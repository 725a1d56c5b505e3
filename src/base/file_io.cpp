/*
 * Reads, opens, stamps and replaces files through POSIX calls. Both read paths share one opener
 * that checks the file type on the descriptor it returns. A replacement first follows links to the
 * real file, then fills a temporary beside it and renames that over the target. The clean-up of
 * stale temporaries resolves the same path and builds the same name prefix, so the two must agree
 * on the naming pattern. An atomic counter, shared by the threads of the process, keeps temporary
 * names apart.
 */
#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace nelvo {

namespace {

// An open descriptor of a regular file, or -1 with `error` set.
int openRegular(const std::filesystem::path& file, struct stat& info, int& error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // The check is made on the open descriptor, not on the path, so the file examined is the one
    // later read even if the path is changed in between.
    if (::fstat(fd, &info) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Through a symbolic link (or a chain of them), the file it names, also when
// that file does not exist yet; anything else as it is.
std::filesystem::path resolvedTarget(const std::filesystem::path& target) {
    constexpr int kMaxLinks = 40;  // as the system's own limit on a path
    std::filesystem::path current = target;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        std::error_code ec;
        // A path that does not exist is not a link either, so a dangling link ends at the missing
        // name it points to, and a replacement creates the file there.
        if (!std::filesystem::is_symlink(current, ec)) return current;
        std::filesystem::path next = std::filesystem::read_symlink(current, ec);
        if (ec) return current;
        // A relative link counts from the folder that holds it: /etc/a pointing to b/c becomes
        // /etc/b/c.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

// The name part of the temporary files of `name`: "." + name + "." and ".tmp".
std::string temporaryPrefix(const std::string& name) { return "." + name + "."; }
constexpr std::string_view kTemporarySuffix = ".tmp";

}  // namespace

// Appends to `bytes` without clearing it. What it already holds counts towards the cap, so it must
// not be longer than maxBytes on entry.
FileReadStatus readWholeFile(const std::filesystem::path& file, std::string& bytes, std::size_t maxBytes,
                             FileAttributes* attributes, int* error) {
    int failure = 0;
    struct stat info {};
    const int fd = openRegular(file, info, failure);
    if (fd < 0) {
        if (error) *error = failure;
        // ENOTDIR means that a part of the path before the last is not a folder, so the file
        // cannot exist there.
        return failure == ENOENT || failure == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::CannotOpen;
    }
    if (attributes) *attributes = {static_cast<uint32_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
    FileReadStatus status = FileReadStatus::Ok;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            if (error) *error = errno;
            status = FileReadStatus::ReadFailed;
            break;
        }
        if (got == 0) break;
        // With a cap of 100000 and an empty string, a first read of 65536 leaves room for 34464; a
        // second read of 40000 adds just those and ends as TooLarge. A file of exactly maxBytes is
        // still Ok, because the next read returns 0.
        const std::size_t room = maxBytes - bytes.size();
        if (static_cast<std::size_t>(got) > room) {
            bytes.append(buffer, room);
            status = FileReadStatus::TooLarge;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return status;
}

std::optional<FileStamp> fileStamp(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    // Seconds and nanoseconds become one number: 1 s and 5 ns give 1000000005. Device and inode
    // are part of the stamp, so a file renamed into place is noticed even with equal size and
    // time.
    return FileStamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                     static_cast<uint64_t>(info.st_size),
                     static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::FILE* openRegularFile(const std::filesystem::path& file, int* error) {
    int failure = 0;
    struct stat info {};
    const int fd = openRegular(file, info, failure);
    if (fd < 0) {
        if (error) *error = failure;
        return nullptr;
    }
    // On success the stream owns the descriptor, and the caller's fclose closes both; on failure
    // it is still ours to close.
    std::FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr) {
        if (error) *error = errno;
        ::close(fd);
    }
    return stream;
}

int openRegularForAppend(const std::filesystem::path& file, uint32_t mode) {
    int fd;
    do {
        fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                    static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // Kept in a local because close may overwrite errno, which the caller reads.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR) continue;
        // A result of 0 for a non-empty write counts as failure too, so the loop cannot spin
        // without progress. Part of the bytes may already be written by then.
        if (done <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

bool replaceFileAtomically(const std::filesystem::path& requested, std::string_view bytes,
                           const ReplaceOptions& options, std::string* why) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path target = resolvedTarget(requested);
    std::filesystem::path folder = target.parent_path();
    // A bare file name has no parent path; its folder is the current one.
    if (folder.empty()) folder = ".";
    const std::string name = target.filename().string();
    const auto fail = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };

    std::filesystem::path temp;
    int fd = -1;
    // Execute and set-id bits are held back until the fchmod below: 04755 is created as 0644 at
    // most and gets its full mode only after the change of owner.
    const mode_t createMode = options.mode ? static_cast<mode_t>(*options.mode & 0666) : 0666;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / (temporaryPrefix(name) + std::to_string(::getpid()) + "." +
                         std::to_string(counter.fetch_add(1)) + std::string(kTemporarySuffix));
        // O_EXCL fails with EEXIST when the name is taken, and the next pass tries the next
        // counter value. Any other error would only repeat, so it ends the loop.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail("cannot create a file in " + folder.string() + ": " + errnoText(errno));

    bool ok = true;
    if (options.owner && ::fchown(fd, options.owner->first, options.owner->second) != 0) {
        // Only a privileged process may give a file away; the mode is what matters.
    }
    // After the owner: a change of owner may clear the set-id bits.
    if (options.mode) ok = ::fchmod(fd, static_cast<mode_t>(*options.mode & 07777)) == 0;
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on a file without its contents.
    ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now, as the close and unlink that follow may change errno; a failing close replaces it
    // only when nothing failed earlier.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    // Both names are in one folder, so the rename stays within a file system and swaps the file in
    // a single step.
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail("cannot write " + target.string() + ": " + errnoText(savedErrno));
    }
    // Make the rename itself durable. The new file is in place either way, so
    // a failure here does not make the change a failure.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

std::size_t removeStaleTemporaries(const std::filesystem::path& requested) {
    const std::filesystem::path target = resolvedTarget(requested);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = temporaryPrefix(target.filename().string());
    std::size_t removed = 0;
    std::error_code ec;
    // An error opening or walking the folder just ends the loop; the count so far is returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (!file.starts_with(prefix) || !file.ends_with(kTemporarySuffix)) continue;
        // "<pid>.<counter>" between them.
        const std::string middle =
            file.substr(prefix.size(), file.size() - prefix.size() - kTemporarySuffix.size());
        // For target a.ini, the file .a.ini.1234.7.tmp has the prefix .a.ini. and the middle
        // 1234.7, so the dot is at 4 and the process id is 1234. Names without digits on both
        // sides of a dot are not ours and stay.
        const auto dot = middle.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == middle.size()) continue;
        if (middle.find_first_not_of("0123456789.") != std::string::npos) continue;
        // Signal 0 sends nothing and only tests that the process exists. Only ESRCH proves it
        // gone; EPERM, for one, means it runs under another user, so the file is kept.
        const long pid = std::strtol(middle.substr(0, dot).c_str(), nullptr, 10);
        // A running process may be writing it (another copy saving now).
        if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool mayWriteFile(const std::filesystem::path& file) {
    // Without AT_EACCESS the real ids would be tested. A missing file gives false as well.
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string errnoText(int error) { return std::strerror(error); }

}  // namespace nelvo
