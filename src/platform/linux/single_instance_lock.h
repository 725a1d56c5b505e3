#pragma once
#include <filesystem>
#include <string>

#include "platform/ports/single_instance.h"

namespace nelvo {

// One running copy per user: an exclusive flock on "<folder>/<name>.lock",
// held until the process ends (the system drops it then, even after a crash).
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
