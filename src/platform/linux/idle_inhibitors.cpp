#include "platform/linux/idle_inhibitors.h"

#include "platform/linux/logind_client.h"
#include "platform/linux/screen_saver_client.h"

namespace nelvo {

std::string idleInhibitedBy(IdleAction action, LogindClient* logind, ScreenSaverClient* session) {
    const bool sleep = action == IdleAction::sleep;
    if (logind) {
        // No answer counts as no inhibitor: a service that fails to answer
        // must not keep the machine awake for good.
        if (logind->blockInhibited("idle").value_or(false)) return "logind idle inhibitor";
        if (sleep && logind->blockInhibited("sleep").value_or(false)) return "logind sleep inhibitor";
    }
    if (session && session->idleInhibited(sleep).value_or(false)) return "the session manager's inhibitor";
    return {};
}

}  // namespace nelvo
