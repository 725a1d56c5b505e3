#pragma once
// Reading and writing whole files the way every part of the program needs:
// reads that cannot block on a pipe or a device, and replacements that a
// crash cannot leave torn.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nelvo {

enum class FileReadStatus {
    Ok,
    Missing,     // no such file (or a folder on the way is missing)
    CannotOpen,  // it exists but cannot be opened, or is not a regular file
    ReadFailed,  // opened, but reading it failed
    TooLarge,    // larger than the caller's cap; `bytes` holds the first maxBytes
};

// The owner and permission bits of a file read, for a replacement to keep.
struct FileAttributes {
    uint32_t mode = 0;  // permission bits (07777)
    uint32_t uid = 0;
    uint32_t gid = 0;
};

// What tells one version of a file from the next without reading it.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file a path names (through links); nullopt when it cannot
// be examined.
std::optional<FileStamp> fileStamp(const std::filesystem::path& file);

// Reads a regular file whole, at most `maxBytes` of it. Opened with
// O_NONBLOCK | O_CLOEXEC | O_NOCTTY and checked with fstat, so a FIFO or a
// device in place of the file is refused instead of blocking the caller.
// `error` (when given) receives the errno of a failure (EISDIR or EINVAL for
// something that is not a regular file).
FileReadStatus readWholeFile(const std::filesystem::path& file, std::string& bytes, std::size_t maxBytes,
                             FileAttributes* attributes = nullptr, int* error = nullptr);

// The same check, for a caller that streams the file: a stdio stream of the
// regular file, or null (`error` as above).
std::FILE* openRegularFile(const std::filesystem::path& file, int* error = nullptr);

// Opens a file to append to, created (with `mode`) when missing; -1 with
// errno set when it cannot be opened or is not a regular file. Opened
// non-blocking: a FIFO in its place fails at once instead of waiting for a
// reader, and is refused with one.
int openRegularForAppend(const std::filesystem::path& file, uint32_t mode);

// Writes all of `bytes` to `fd`, again after an interruption or a short
// write; false when a write fails.
bool writeAll(int fd, std::string_view bytes);

struct ReplaceOptions {
    // The new file's permission bits; unset: what the umask leaves of 0666.
    std::optional<uint32_t> mode;
    // The owner to give the new file (kept when the process may; only a
    // privileged one can give a file away).
    std::optional<std::pair<uint32_t, uint32_t>> owner;
};

// Replaces `target` with `bytes` so that a crash at any moment leaves the old
// or the new file, never a torn one: a new file beside it (created
// exclusively, never through a link), written, flushed, given its mode, then
// renamed over the target, and the folder flushed. Through a symbolic link the
// file it names is replaced and the link stays. False on failure, with the
// reason in `why` when given; the target is then unchanged.
bool replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                           const ReplaceOptions& options = {}, std::string* why = nullptr);

// Removes the temporary files that replaceFileAtomically left beside `target`
// when its process was killed during a replacement: those of processes that
// no longer run. Returns how many were removed.
std::size_t removeStaleTemporaries(const std::filesystem::path& target);

// Whether this process may write the file (access(2) with the effective ids).
bool mayWriteFile(const std::filesystem::path& file);

// errno as text ("Permission denied").
std::string errnoText(int error);

}  // namespace nelvo
