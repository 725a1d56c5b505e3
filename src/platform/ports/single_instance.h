#pragma once
#include <string>

namespace nelvo {

// The guard that keeps one running copy per user.
class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    // True when this process now holds the guard named `name`; false when
    // another process holds it or it could not be taken. Held until process end.
    virtual bool acquire(const std::string& name) = 0;
    // After acquire() returned false: why the guard could not be taken when
    // that was not another copy holding it; empty when another copy runs.
    virtual std::string failure() const { return {}; }
};

}  // namespace nelvo
