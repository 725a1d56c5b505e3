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

bool CTamberApp::AcquireInstance(SingleInstance& guard) {
    // A second copy ends here, silently. A guard that cannot be taken at all
    // is no second copy: that is said, and the exit status tells a session
    // manager that nothing runs.
    if (guard.acquire("CTamberApp")) return true;
    const std::string why = guard.failure();
    if (!why.empty()) {
        std::fprintf(stderr, "Nelvo: cannot start: %s\n", why.c_str());
        exitCode_ = 1;
    }
    return false;
}

bool CTamberApp::InitInstance() {
    Platform& p = platform();

    // Step 1: one running copy (taken already when the program took it before
    // anything else).
    if (!AcquireInstance(*p.singleInstance)) return false;

    // Step 2: load the plug-in for this system version.
    const OsVersion version = p.systemInfo->version();
    bool loaded = loadPowerPlugin(powerPluginPath(version.major));
    setWindows62(version.major >= 6 && version.minor == 2);

    // Step 3: log the system's major version.
    WriteLog(u"ver.dwMajorVersion = %d", version.major);

    // Step 4: without the plug-in or with an entry point missing the program ends.
    if (!loaded) return false;
    if (bindPowerPlugin() > 0) return false;

    // Step 5: keep the system's minor version for the plug-in.
    globalState.windowsMinorVersion = static_cast<int32_t>(version.minor);

    // Steps 6-7: none here; the toolkit needs no control-class registration or container setup.

    // Step 8: load the control names; they must be known before the dialog attaches its controls.
    loadDefineTable();

    // Step 9: create the main dialog, hidden.
    if (!p.window->exists()) return false;
    CTamberDlg dialog(*p.window);
    dialog.Create();
    p.window->show(false);

    // Step 10: run the message loop; then the dialog object goes.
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
