#pragma once
#include <filesystem>

#include "platform/ports/process_list.h"

namespace nelvo {

// The running processes as /proc shows them: every all-digit folder is a
// process, and its program's file name is the last element of its "exe" link.
// Read with directory and link calls only, never through a shell or another
// program. Processes whose link cannot be read (other users', kernel threads,
// processes that have ended) cannot be examined.
class ProcProcessList : public ProcessList {
public:
    // `root` is the proc file system; tests pass a folder of their own.
    explicit ProcProcessList(std::filesystem::path root = "/proc");

    // In ascending order.
    bool processIds(std::vector<uint32_t>& out) override;
    // A program file replaced or removed while it runs keeps its name: the
    // " (deleted)" the link then shows is not part of it.
    std::optional<std::u16string> programName(uint32_t id) override;

private:
    std::filesystem::path root_;
};

}  // namespace nelvo
