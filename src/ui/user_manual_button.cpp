/*
 * Turns the language's manual name into a path and opens it when the help button is clicked. The
 * path is worked out at each click, so a name set after start-up counts.
 */
#include "ui/user_manual_button.h"

#include "base/global_state.h"
#include "config/data_path.h"
#include "platform/ports/platform.h"
#include "platform/ports/program_folder.h"
#include "platform/ports/shell.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"

namespace nelvo {

std::filesystem::path userManualPath() {
    const std::u16string name(globalState.UserManualName);
    if (name.empty()) return {};
    // Either separator, as the program's data names files.
    std::filesystem::path manual = dataPath(name);
    // Only a relative name is put under the program folder.
    if (manual.is_absolute()) return manual;
    return platform().programFolder->folder() / manual;
}

void openUserManual() {
    const std::filesystem::path manual = userManualPath();
    if (manual.empty()) return;
    platform().shell->open(manual);
}

void installUserManualHandler() {
    setControlHandler(kManualButton, [](int) { openUserManual(); });
}

}  // namespace nelvo
