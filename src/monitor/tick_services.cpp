#include "monitor/tick_services.h"

#include <utility>

namespace nelvo {

namespace {
TickServices& current() {
    static TickServices services;
    return services;
}
}  // namespace

const TickServices& tickServices() { return current(); }

void setTickServices(TickServices services) { current() = std::move(services); }

void resetTickServices() { current() = TickServices{}; }

}  // namespace nelvo
