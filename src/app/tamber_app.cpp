#include "app/tamber_app.h"

#include <cstdio>
#include <string>

#include "app/tamber_dlg.h"
#include "base/global_state.h"
#include "base/write_log.h"
#include "config/define_table.h"
#include "config/series_script.h"
#include "hardware/power_plugin.h"
#include "platform/ports/platform.h"
#include "platform/ports/single_instance.h"
#include "platform/ports/system_info.h"
#include "platform/ports/window_host.h"

namespace nelvo {

bool CTamberApp::AcquireInstance(SingleInstance* guard) {
    // A second copy ends here, silently. A guard that cannot be taken at all
    // is no second copy: that is said, and the exit status tells a session
    // manager that nothing runs.
    if (!guard) return false;
    if (guard->acquire("CTamberApp")) return true;
    const std::string why = guard->failure();
    if (!why.empty()) {
        std::fprintf(stderr, "Nelvo: cannot start: %s\n", why.c_str());
        exitCode_ = 1;
    }
    return false;
}

bool CTamberApp::InitInstance() {
    Platform& p = platform();

    // 1. One running copy (taken already when the program took it before
    // anything else).
    if (!AcquireInstance(p.singleInstance)) return false;

    // 2. The plug-in for this system version.
    OsVersion version = p.systemInfo ? p.systemInfo->version() : OsVersion{};
    IsWindows62 = 0;
    bool loaded = loadPowerPlugin(powerPluginPath(version.major));
    if (version.major >= 6 && version.minor == 2) IsWindows62 = 1;

    // 3.
    WriteLog(u"ver.dwMajorVersion = %d", version.major);

    // 4. Without the plug-in or with an entry point missing the program ends.
    if (!loaded) return false;
    if (bindPowerPlugin() > 0) return false;

    // 5.
    globalState.windowsMinorVersion = static_cast<int32_t>(version.minor);

    // 6-7. The toolkit needs no control-class registration or container setup.

    // 8. Control names must be known before the dialog attaches its controls.
    loadDefineTable();

    // 9. The main dialog, created hidden.
    if (!p.window) return false;
    CTamberDlg dialog(*p.window);
    dialog.Create();
    p.window->show(false);

    // 10. The message loop; then the dialog object goes.
    p.window->runMessageLoop();
    dialog.DestroyWindow();
    return false;
}

void CTamberApp::ExitInstance() {
    closeScriptStates();
    unloadPowerPlugin();
    // The program initialises no COM-like runtime, so there is nothing to uninitialise.
}

}  // namespace nelvo
