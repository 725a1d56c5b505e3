#pragma once
// A real system daemon on a PrivateDbus: the binary started with extra
// environment (the bus addresses come from the PrivateDbus), waited for until
// its bus name appears, and stopped (SIGTERM, then SIGKILL) when the object
// goes. Its output lands in a file for the failure messages.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/private_dbus.h"

namespace nelvo::test {

class SystemDaemon {
public:
    // Why `binary` cannot run here (naming `package`); empty when it can.
    static std::string missing(const std::filesystem::path& binary, const std::string& package);

    // `environment` holds "NAME=value" entries added to this process's own.
    SystemDaemon(PrivateDbus& bus, const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& busName, const std::filesystem::path& outputFile);
    ~SystemDaemon();
    SystemDaemon(const SystemDaemon&) = delete;
    SystemDaemon& operator=(const SystemDaemon&) = delete;

    // False, with failure() saying why, when the name did not appear.
    bool running() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // What the daemon wrote to its standard output and error so far.
    std::string output() const;
    // Stops it; true when it ended of its own on SIGTERM.
    bool stop();

private:
    pid_t pid_ = -1;
    std::filesystem::path outputFile_;
    std::string failure_;
};

}  // namespace nelvo::test
