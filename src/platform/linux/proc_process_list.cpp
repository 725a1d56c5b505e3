#include "platform/linux/proc_process_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>

#include "base/wide_text.h"

namespace nelvo {

namespace {

// A process folder's name: decimal digits only, a value that fits 32 bits.
std::optional<uint32_t> processId(std::string_view name) {
    if (name.empty() || name.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(value);
}

constexpr std::string_view kDeletedMark = " (deleted)";

}  // namespace

ProcProcessList::ProcProcessList(std::filesystem::path root) : root_(std::move(root)) {}

ProcProcessList::~ProcProcessList() { closeRoot(); }

DIR* ProcProcessList::rootFolder() {
    if (!dir_) dir_ = ::opendir(root_.c_str());
    return dir_;
}

void ProcProcessList::closeRoot() {
    if (dir_) ::closedir(dir_);
    dir_ = nullptr;
}

bool ProcProcessList::processIds(std::vector<uint32_t>& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    // A folder kept open from the last scan is read again from its start.
    if (dir_) ::rewinddir(dir_);
    DIR* dir = rootFolder();
    if (!dir) return false;
    for (;;) {
        errno = 0;
        dirent* entry = ::readdir(dir);
        if (!entry) break;
        if (auto id = processId(entry->d_name)) out.push_back(*id);
    }
    if (errno != 0) {
        // Opened afresh at the next scan.
        closeRoot();
        out.clear();
        return false;
    }
    std::sort(out.begin(), out.end());
    return true;
}

std::optional<std::u16string> ProcProcessList::programName(uint32_t id) {
    std::lock_guard lock(mutex_);
    DIR* dir = rootFolder();
    if (!dir) return std::nullopt;
    // "<id>/exe" relative to the open folder: no path of the root to walk again.
    std::array<char, 24> link{};
    auto [end, error] = std::to_chars(link.data(), link.data() + 10, id);
    (void)error;  // ten digits always fit
    std::copy_n("/exe", 5, end);
    // A link target longer than PATH_MAX is no program path the system runs.
    std::array<char, 4096> target;
    const ssize_t n = ::readlinkat(::dirfd(dir), link.data(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
    std::string_view path(target.data(), static_cast<size_t>(n));
    if (path.size() > kDeletedMark.size() && path.ends_with(kDeletedMark)) path.remove_suffix(kDeletedMark.size());
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    return fromUtf8(name);
}

}  // namespace nelvo
