#include "ui/about_box.h"

#include <array>

#include "base/command_handlers.h"
#include "base/global_state.h"
#include "base/wide_format.h"
#include "platform/ports/about_box.h"
#include "platform/ports/platform.h"
#include "ui/ui_state.h"

namespace nelvo {

std::u16string versionLine() {
    const std::u16string_view format =
        globalState.veskMCsupport != 0 ? u"Nelvo version: %s, %s" : u"Nelvo-AIO version: %s, %s";
    // Both texts may hold 255 characters: the line is cut, never a pair of
    // surrogates split.
    const std::array<FormatArg, 2> args{FormatArg(globalState.versionSeries), FormatArg(globalState.PWMversion)};
    return formatWide(format, args, kVersionLineChars);
}

void openAboutBox() {
    // The box already open is the one the user sees; a second would stack on it.
    if (uiState().aboutBoxOpen) return;
    const std::u16string line = versionLine();
    uiState().aboutBoxOpen = true;
    platform().aboutBox->run(line);
    uiState().aboutBoxOpen = false;
}

bool aboutBoxOpen() { return uiState().aboutBoxOpen; }

bool closeAboutBox() {
    if (!uiState().aboutBoxOpen) return false;
    platform().aboutBox->close();
    return true;
}

void installAboutHandlers() {
    setCommandHandler(kAboutCommandFullMenu, [](int) { openAboutBox(); });
    setCommandHandler(kAboutCommandSimpleMenu, [](int) { openAboutBox(); });
}

}  // namespace nelvo
