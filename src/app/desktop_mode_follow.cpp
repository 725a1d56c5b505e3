#include "app/desktop_mode_follow.h"

#include "base/command_handlers.h"
#include "modes/mode_buttons.h"
#include "modes/mode_table.h"
#include "ui/control_ids.h"

namespace nelvo {

void installDesktopModeCommands() {
    for (int mode = 0; mode < kModeCount; ++mode) {
        setCommandHandler(kDesktopModeCommandFirst + mode,
                          [mode](int) { onModeButtonClicked(kModeButtonFirst + mode); });
    }
}

}  // namespace nelvo
