#pragma once
#include <filesystem>

#include "platform/ports/single_instance.h"

namespace nelvo {

// One running copy per user: an exclusive flock on "<folder>/<name>.lock",
// held until the process ends (the system drops it then, even after a crash).
class SingleInstanceLock : public SingleInstance {
public:
    explicit SingleInstanceLock(std::filesystem::path folder);
    ~SingleInstanceLock() override;
    bool acquire(const std::string& name) override;

private:
    std::filesystem::path folder_;
    int fd_ = -1;
};

}  // namespace nelvo
