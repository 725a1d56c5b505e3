/*
 * The hooks live inside the attached MonitorState, so attaching another state also changes the
 * hooks.
 */
#include "monitor/tick_services.h"

#include <utility>

#include "monitor/monitor_state.h"

namespace nelvo {

const TickServices& tickServices() { return monitorState().tickServices; }

void setTickServices(TickServices services) { monitorState().tickServices = std::move(services); }

}  // namespace nelvo
