#pragma once
#include <filesystem>
#include <string>

#include "platform/ports/single_instance.h"

namespace nelvo {

// One running copy per user: an exclusive flock on "<folder>/<name>.lock",
// held on an open descriptor until the process ends (the system drops it then,
// even after a crash). The program gives the user's config folder
// ($XDG_CONFIG_HOME/nelvo), which acquire() creates (mode 0700) when missing.
//
// Why a lock there and not in the runtime folder or on an abstract socket name:
// - The runtime folder ($XDG_RUNTIME_DIR, or /tmp/nelvo-<uid>) is emptied
//   while the program runs (a logout of another session, a /tmp cleaner); a
//   lock file deleted there lets a second copy make a new one and run beside
//   the first. Nothing empties the config folder, which also holds the settings.
// - An abstract Unix socket name ("\0nelvo-<uid>") cannot be deleted, but it
//   belongs to the network namespace, not the user: any other user on the
//   machine can bind the name first and so stop this user's start, and a copy
//   in another namespace (a sandbox) does not see it. The config folder is the
//   user's own (0700), so only the user can take or disturb the lock.
class SingleInstanceLock : public SingleInstance {
public:
    explicit SingleInstanceLock(std::filesystem::path folder);
    ~SingleInstanceLock() override;
    bool acquire(const std::string& name) override;
    std::string failure() const override { return failure_; }

private:
    std::string failure_;
    std::filesystem::path folder_;
    int fd_ = -1;
};

}  // namespace nelvo
