#pragma once
// The main dialog: its start-up sequence, its message handlers and the one
// shutdown sequence every exit path runs.
#include <memory>

#include "platform/ports/window_host.h"
#include "status/tray_menus.h"
#include "ui/main_window_paint.h"

namespace nelvo {

class VeskWMIEvent;

// Menu commands that end the program (Exit in the two tray menus).
inline constexpr int kExitCommandMenu129 = static_cast<int>(kTrayExitCommand);
inline constexpr int kExitCommandMenu130 = static_cast<int>(kSimpleExitCommand);

class CTamberDlg : public WindowProcedure {
public:
    explicit CTamberDlg(WindowHost& window);
    ~CTamberDlg() override;
    CTamberDlg(const CTamberDlg&) = delete;
    CTamberDlg& operator=(const CTamberDlg&) = delete;

    // Creates the window from the dialog's description and runs OnInitDialog.
    void Create();
    // The start-up sequence; FALSE only when the hardware-access library failed.
    bool OnInitDialog();
    // Runs once; later calls return at once.
    void ShutdownSequence();
    // ShutdownSequence, then the window is destroyed.
    void DestroyWindow();

    bool preTranslateMessage(const WindowMessage& msg) override;
    intptr_t windowProc(const WindowMessage& msg) override;

    WindowHost& window() { return window_; }

private:
    void OnExitCommand();
    void OnClose();
    void OnDestroy();
    void OnEndSession(bool ending);
    void OnTimer(uintptr_t timerId);
    void OnHardwareEvent(uintptr_t wParam);

    WindowHost& window_;
    bool windowExists_ = false;
    // Set once the hardware-access library opened (dialog step 4).
    bool started_ = false;
    std::unique_ptr<VeskWMIEvent> hardwareEvents_;
};

// The battery flags the window's power-source icon shows, as the status
// refresh last left them.
PowerSourceState currentPowerSource();

// The dialog the application runs, for handlers that need it; null outside
// the application's lifetime.
CTamberDlg* mainDialog();

}  // namespace nelvo
