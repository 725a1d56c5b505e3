#include "app/desktop_mode_follow.h"

#include "base/command_handlers.h"
#include "config/settings_store.h"
#include "hardware/power_plugin.h"
#include "modes/mode_selection.h"
#include "modes/mode_table.h"
#include "modes/profiles.h"

namespace nelvo {

void followDesktopMode(int mode) {
    if (mode < 0 || mode >= kModeCount || mode == currentMode()) return;
    // The mode becomes the stored one and the panel shows it, but its
    // brightness and processor speed are not applied: the profile is the one
    // the user just picked (applying the mode's own would undo the pick), and
    // the backlight stays where the user has it. Its timeouts apply.
    showModeWithoutApplying(mode);
    // Stored as an applied mode is: the current one, and the mains one on mains.
    WriteSetting(u"profile", nullptr, static_cast<uint32_t>(mode));
    if (onMainsPower()) WriteSetting(u"profileAC", nullptr, static_cast<uint32_t>(mode));
    const PanelSeconds s = panelSeconds();
    powerPlugin().RefreshPwrSchemes(s.disk, s.display, s.sleep, s.hibernate);
}

void installDesktopModeCommands() {
    for (int mode = 0; mode < kModeCount; ++mode) {
        setCommandHandler(kDesktopModeCommandFirst + mode, [mode](int) { followDesktopMode(mode); });
    }
}

}  // namespace nelvo
