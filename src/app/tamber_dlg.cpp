#include "app/tamber_dlg.h"

#include <cstdio>
#include <optional>

#include "app/tick_wiring.h"
#include "base/command_gate.h"
#include "base/command_handlers.h"
#include "base/global_state.h"
#include "base/wide_text.h"
#include "base/write_log.h"
#include "config/language_texts.h"
#include "config/mode_names.h"
#include "config/options_file.h"
#include "config/series_script.h"
#include "config/settings_store.h"
#include "devices/device_appliers.h"
#include "devices/device_commands.h"
#include "devices/device_features.h"
#include "devices/device_options_layout.h"
#include "devices/device_switching.h"
#include "hardware/battery_query.h"
#include "hardware/power_plugin.h"
#include "hardware/vesk_io.h"
#include "modes/apply_cancel_default.h"
#include "modes/mode_buttons.h"
#include "modes/mode_selection.h"
#include "modes/profiles.h"
#include "modes/slider_movement.h"
#include "monitor/dvd_detection.h"
#include "monitor/event_queue.h"
#include "monitor/idle_cutoff.h"
#include "monitor/monitor_thread.h"
#include "monitor/periodic_tick.h"
#include "monitor/processor_load.h"
#include "platform/ports/key_messages.h"
#include "platform/ports/mouse_messages.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_status_source.h"
#include "platform/ports/system_info.h"
#include "platform/ports/tray_icon.h"
#include "status/battery_status.h"
#include "status/charging_estimate.h"
#include "status/tray_icon.h"
#include "ui/about_box.h"
#include "ui/main_dialog_procedure.h"
#include "ui/main_window.h"
#include "ui/setting_rows_layout.h"
#include "ui/user_manual_button.h"
#include "ui/window_accessibility.h"
#include "ui/window_keyboard.h"
#include "ui/window_mouse.h"
#include "ui/window_tooltips.h"
#include "ui/tooltips.h"
#include "ui/window_visibility.h"

namespace nelvo {

namespace {
CTamberDlg* currentDialog = nullptr;
constexpr uint16_t kLangPortugueseBrazil = 1046;
constexpr int kTrayMenuExtraWidthPortuguese = 25;
}  // namespace

CTamberDlg* mainDialog() { return currentDialog; }

PowerSourceState currentPowerSource() {
    PowerSourceState power;
    power.noBattery = globalState.noBattery.load(std::memory_order_relaxed) != 0;
    power.mainsTimerMode = mainsTimerModeOn();
    power.batteryCharging = isBatteryCharging();
    power.chargeWordHigh = chargeWordAboveHighMark();
    power.chargePercent = batteryChargePercent();
    return power;
}

CTamberDlg::CTamberDlg(WindowHost& window) : window_(window) {
    // A new run: commands are taken and device waits are as long as the options say.
    startTakingCommands();
    endExitWaitBudget();
    currentDialog = this;
    setMainDialogProcedure(this);
}

CTamberDlg::~CTamberDlg() {
    if (currentDialog == this) currentDialog = nullptr;
    if (mainDialogProcedure() == this) setMainDialogProcedure(nullptr);
}

void CTamberDlg::Create() {
    // The dialog's message map: the features' buttons, check boxes and menu commands.
    installModeHandlers();
    installSliderMovementHandler();
    installDeviceHandlers();
    installCommitHandlers();
    installTickServices();
    installWindowVisibilityHandlers();
    installAccessibleRequests();
    installAboutHandlers();
    installUserManualHandler();
    window_.create(this);
    windowExists_ = true;
    OnInitDialog();
}

bool CTamberDlg::OnInitDialog() {
    Platform& p = platform();

    // Step 1: attach the controls: their pictures now; their captions need the language, so
    // they are set once it is chosen (step 12).
    attachControls();

    // Step 4: open the hardware-access library; without it the program ends here, and
    // nothing of start-up needs taking down.
    VeskWMI* wmi = nullptr;
    if (InitVeskIO(&wmi) != 0) {
        window_.postQuitMessage(0);
        return false;
    }
    started_ = true;

    // Steps 5-7: look up the processor-time query, create the pending-change
    // lock and the event queue.
    lookUpProcessorTimeQuery();
    createPendingLock();
    createEventQueue();

    // Step 8: read the machine's series; it decides the edition and the option files.
    globalState.SeriesNumber = wmi->GetLong32(kSeriesRequest, 0);
    globalState.SimpleSeries = globalState.SeriesNumber <= 9 ? 1 : 0;
    buildOptionsFileNames();

    // Steps 9-11: load the script functions and run the series script.
    LoadScriptFunctions();
    runSeriesScript();
    WriteLog(u"Series %d", globalState.checkSeries);

    // Step 12: read the options, choose the language.
    readOptionsFile();
    ChooseLanguage();
    // The captions the controls take when attached are language texts: only
    // now can they be read.
    applyControlCaptions();

    // Step 13: a Brazilian Portuguese system gets the wider tray menu.
    bool portuguese = p.systemInfo->defaultLangId() == kLangPortugueseBrazil;
    globalState.portuguese = portuguese ? 1 : 0;
    globalState.trayMenuExtraWidth = portuguese ? kTrayMenuExtraWidthPortuguese : 0;

    // Steps 14-15: the off-screen picture and the window take the background's size.
    createBackBuffer();

    // Step 16: note whether the program started on mains power.
    SystemPowerStatus status;
    if (p.powerStatus->read(status) && status.acLineStatus != 0) {
        globalState.mainsAtStart = 1;
    }

    // Steps 17-19: the tooltips, then the first-run settings.
    createTooltips();
    installWindowTooltips();
    FirstRunInit();

    // Step 20: note whether a 32-bit program runs on a 64-bit system.
    globalState.wow64 = p.systemInfo->isWow64() ? 1 : 0;

    // Step 21: open the driver device when the script asked for it; start-up goes on without it.
    if (globalState.veskMCsupport != 0) {
        if (!openDriverDevice()) WriteLog(u"driver_Unable to open the device.");
    }

    // Steps 22-25: the idle cut-off and the DVD player state.
    rememberInputCounters();
    detectDvdPlayer();
    startIdleTiming();
    clearPanelCutState();
    installPanelCutStep();

    // Steps 26-28: choose the start mode, read the battery.
    int startMode = chooseStartMode();
    queryBattery();
    computeBatteryHealth();

    // Steps 29-32: lay out the panel for the start mode.
    enableSettingSliders(startMode != kDynamicSwitchingModeIndex);
    markModeButtons(startMode);
    layoutSettingRows();
    if (globalState.SimpleSeries) {
        applyStoredDeviceStates();
    } else {
        layoutDeviceCheckBoxes();
        loadModeCheckBoxes(storedModeIndex());
    }

    // Steps 33-34: the player list and the processor-load history.
    loadPlayerList();
    clearLoadHistory();
    sampleProcessorLoad();

    // Steps 35-38: the panel's buttons, the stored settings, the version and
    // the commit buttons' captions.
    initPanelButtons();
    showStoredSettings(startMode);
    setVersionLabel();
    setCommitButtonCaptions();

    // Step 39: add the tray icon. Without a notification area the program still runs: the icon shows
    // once a tray host starts, and nelvo-sim can open the window meanwhile.
    if (!addTrayIcon()) {
        // The log's lines reach standard error too: the remedy is said once
        // in each.
        const std::string remedy = platform().trayIcon->missingAreaRemedy();
        if (remedy.empty()) WriteLog(u"No notification area: the tray icon waits for one");
        else WriteLog(u"No notification area: the tray icon waits for one. %s", fromUtf8(remedy));
        std::fprintf(stderr,
                     "Nelvo: the desktop has no notification area, so the tray icon is not shown yet; it "
                     "appears as soon as a tray starts. Nelvo keeps running.\n");
    }

    // Step 40: hand the panel's timeouts to the plug-in's power schemes.
    PowerPlugin& plugin = powerPlugin();
    if (!globalState.SimpleSeries) {
        PanelSeconds s = panelSeconds();
        plugin.RefreshPwrSchemes(s.disk, s.display, s.sleep, s.hibernate);
    }

    // Step 41: refresh the status; this also decides the periodic regime.
    refreshStatus();

    // Steps 42-43: read the power schemes' state and set up the power policy.
    if (!globalState.SimpleSeries) {
        plugin.GetPwrSchemesStatus();
        plugin.SetupPowerPolicy();
    }

    // Steps 44-46: the mode list, the brightness range, the stored mode.
    fillModeList();
    setBrightnessRange();
    restoreStoredMode();

    // Step 47: timer 1 on mains power, the monitor thread on battery.
    if (mainsTimerModeOn()) {
        window_.setTimer(kMainsTimerId, kMainsTimerIntervalMs);
    } else {
        startMonitor();
        WriteLog(u"monitor start");
    }

    // Step 48: clicks on the icon are taken from here on.
    markTrayMenuClosed();

    // Step 49: let the plug-in enable hibernation.
    plugin.EnableHiber();

    // Step 50: hardware events arrive as HardwareEventMessage; the result is not examined.
    hardwareEvents_ = std::make_unique<VeskWMIEvent>();
    hardwareEvents_->Init(window_, HardwareEventMessage);

    // Step 51: start-up is done.
    return true;
}

void CTamberDlg::ShutdownSequence() {
    if (globalState.ShuttingDown) return;
    // Before anything else: a click or a command queued behind this message
    // must not switch a device off again once it has been put back, nor reach
    // the plug-in or the settings after they are let go.
    stopTakingCommands();
    // The exit must end before a session manager gives up on it.
    startExitWaitBudget();
    // Start-up ended at the hardware-access library: no thread, device,
    // icon, lock or library to take down.
    if (!started_) return;
    stopMonitor();
    globalState.ShuttingDown = 1;
    restoreDevicesAtShutdown();
    removeTrayIcon();
    hardwareEvents_.reset();
    deletePendingLockAndQueue();
    ReleaseVeskIO();
    WriteLog(u"WMI Release\n");
}

void CTamberDlg::DestroyWindow() {
    ShutdownSequence();
    if (!windowExists_) return;
    windowExists_ = false;
    window_.destroy();
    // The destroyed window's last message; the main window gone ends the loop.
    windowProc({WM_DESTROY, 0, 0});
    window_.postQuitMessage(0);
}

bool CTamberDlg::preTranslateMessage(const WindowMessage& msg) {
    // Every key stops here: the window's own keys move the focus and work the
    // focused control; no key reaches a default handling that could close
    // the window or end the program.
    if (msg.message != WM_KEYDOWN) return false;
    if (!takingCommands()) return true;
    // One key, one save, as for a click.
    SettingsBatch batch;
    windowKeyDown(msg.wParam, (msg.lParam & kKeyShiftHeld) != 0);
    return true;
}

intptr_t CTamberDlg::windowProc(const WindowMessage& msg) {
    // Once the shutdown has begun, what was queued behind it is dropped: every
    // exit path has run (or runs) the sequence already, and a resume must not
    // start a monitor thread that nothing would join. Only the window's own
    // end still arrives.
    if (!takingCommands() && msg.message != WM_DESTROY) return 0;
    // One user action, one save: what a command, a click or a slide changes in
    // the settings is written together when its handler is done.
    std::optional<SettingsBatch> batch;
    const bool mouse = msg.message >= WM_MOUSEMOVE && msg.message <= WM_RBUTTONUP;
    if (msg.message == WM_COMMAND || msg.message == WM_HSCROLL || mouse) batch.emplace();
    switch (msg.message) {
    case WM_COMMAND: {
        int command = static_cast<int>(msg.wParam & 0xFFFF);
        if (command == kExitCommandMenu129 || command == kExitCommandMenu130) OnExitCommand();
        else runCommandHandler(command);
        return 0;
    }
    case WM_SYSCOMMAND:
        // Closing from the window menu only hides the window; the program stays in the tray.
        if ((msg.wParam & 0xFFF0) == SC_CLOSE) hideMainWindow();
        return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_ENDSESSION: OnEndSession(msg.wParam != 0); return 0;
    case WM_TIMER: OnTimer(msg.wParam); return 0;
    case WM_POWERBROADCAST: onPowerBroadcast(msg.wParam); return 1;
    case HardwareEventMessage: OnHardwareEvent(msg.wParam); return 0;
    // lParam carries the moved slider's control number.
    case WM_HSCROLL: onSliderMoved(static_cast<int>(msg.lParam)); return 0;
    case WM_PAINT: onPaintMessage(currentPowerSource()); return 0;
    case WM_DPICHANGED: onDevicePixelRatioChanged(); return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSELEAVE: handleWindowMouseMessage(msg); return 0;
    default:
        if (msg.message == trayNotifyMessage()) return onTrayNotify(msg.lParam);
        return 0;
    }
}

void CTamberDlg::OnExitCommand() {
    ShutdownSequence();
    powerPlugin().OnIconShutdown();
    window_.postQuitMessage(0);
}

void CTamberDlg::OnClose() {
    ShutdownSequence();
    powerPlugin().OnIconShutdown();
    window_.postQuitMessage(0);
    // The default processing of a close request destroys the window.
    DestroyWindow();
}

void CTamberDlg::OnDestroy() { ShutdownSequence(); }

void CTamberDlg::OnEndSession(bool /*ending*/) {
    // The session ends whatever the flag says: shut down and leave the loop.
    WriteLog(u"OnEndSession");
    ShutdownSequence();
    window_.postQuitMessage(0);
}

void CTamberDlg::OnTimer(uintptr_t timerId) {
    if (timerId != kMainsTimerId) return;
    periodicTick(kMainsTimerId);
    // On mains power no status pass runs; the tooltip keeps up here.
    if (mainsTimerModeOn()) onMainsTimerForTooltip();
}

void CTamberDlg::OnHardwareEvent(uintptr_t wParam) {
    uint32_t param = static_cast<uint32_t>(wParam);
    if (((param >> 24) & 0xFF) != 1) return;
    WriteLog(u"OnWMINotify wParam =%d ", param);
    if (((param >> 16) & 0xFF) == 1) globalState.BrightnessChanged = 1;
}

}  // namespace nelvo
