#include "platform/linux/proc_process_list.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

bool ProcProcessList::processIds(std::vector<uint32_t>& out) {
    out.clear();
    DIR* dir = ::opendir(root_.c_str());
    if (!dir) return false;
    for (;;) {
        errno = 0;
        dirent* entry = ::readdir(dir);
        if (!entry) break;
        if (auto id = processId(entry->d_name)) out.push_back(*id);
    }
    bool failed = errno != 0;
    ::closedir(dir);
    if (failed) {
        out.clear();
        return false;
    }
    std::sort(out.begin(), out.end());
    return true;
}

std::optional<std::u16string> ProcProcessList::programName(uint32_t id) {
    const std::filesystem::path link = root_ / std::to_string(id) / "exe";
    // A link target longer than PATH_MAX is no program path the system runs.
    std::string target(4096, '\0');
    ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(n));
    if (target.size() > kDeletedMark.size() && target.ends_with(kDeletedMark)) {
        target.resize(target.size() - kDeletedMark.size());
    }
    size_t slash = target.rfind('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    return fromUtf8(name);
}

}  // namespace nelvo
