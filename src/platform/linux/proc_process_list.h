#pragma once
#include <dirent.h>

#include <filesystem>
#include <mutex>

#include "platform/ports/process_list.h"

namespace nelvo {

// The running processes as /proc shows them: every all-digit folder is a
// process, and its program's file name is the last element of its "exe" link.
// Read with directory and link calls only, never through a shell or another
// program. Processes whose link cannot be read (other users', kernel threads,
// processes that have ended) cannot be examined.
//
// Made for a scan every second: the /proc folder stays open between scans
// (read again from its start each time) and links are read relative to it.
// One link read per process is also the cheapest check that a process still
// runs the same program: a pid's start time does not change when it execs
// another program, and reading its "stat" costs about four link reads.
class ProcProcessList : public ProcessList {
public:
    // `root` is the proc file system; tests pass a folder of their own.
    explicit ProcProcessList(std::filesystem::path root = "/proc");
    ~ProcProcessList() override;
    ProcProcessList(const ProcProcessList&) = delete;
    ProcProcessList& operator=(const ProcProcessList&) = delete;

    // In ascending order.
    bool processIds(std::vector<uint32_t>& out) override;
    // A program file replaced or removed while it runs keeps its name: the
    // " (deleted)" the link then shows is not part of it.
    std::optional<std::u16string> programName(uint32_t id) override;

private:
    // The open root folder, opened now when it is not; null when it cannot be. Under mutex_.
    DIR* rootFolder();
    void closeRoot();

    std::filesystem::path root_;
    std::mutex mutex_;
    DIR* dir_ = nullptr;
};

}  // namespace nelvo
