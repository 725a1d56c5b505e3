#pragma once
#include <string>

namespace nelvo {

class LogindClient;
class ScreenSaverClient;

// What idleness may lead to.
enum class IdleAction {
    displayOff,  // the display off (the idle cut-off)
    sleep,       // an idle suspend or hibernate
};

// Who asks, right now, that idleness lead to nothing: a "block" inhibitor of
// logind's ("idle"; "sleep" too for an idle sleep) or GNOME's session
// manager's (its idle flag; suspend too for an idle sleep). A phrase for the
// log ("logind idle inhibitor"); empty when nothing holds one or nothing can
// tell. The session's org.freedesktop.ScreenSaver cannot be asked (see
// screen_saver_client.h). Either client may be null.
std::string idleInhibitedBy(IdleAction action, LogindClient* logind, ScreenSaverClient* session);

}  // namespace nelvo
