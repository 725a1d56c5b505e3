#include "ui/window_visibility.h"

#include "base/command_handlers.h"
#include "base/global_state.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

void showMainWindow() {
    WindowHost* window = platform().window;
    window->show(true);
    globalState.windowShown.store(1, std::memory_order_relaxed);
    window->bringToFront();
    // While it was hidden the status pass ran only every tenth pass: draw the
    // figures as they are now.
    windowModel().invalidateAll();
}

void hideMainWindow() {
    platform().window->show(false);
    globalState.windowShown.store(0, std::memory_order_relaxed);
}

void installWindowVisibilityHandlers() {
    setCommandHandler(kShowCommand, [](int) { showMainWindow(); });
    setControlHandler(kCloseButton, [](int) { hideMainWindow(); });
}

}  // namespace nelvo
