#pragma once
// The tray icon on QSystemTrayIcon. Clicks are posted to the window host as
// the callback message, so the window's own handler decides what they do.
// Qt shows the icon again by itself when the desktop's tray host restarts.
//
// On a Wayland desktop the menu is not a window of ours: a program can open a
// popup only from its own window and with its own input event, and a tray
// click reaches the panel, not us. So there the menu is exported over D-Bus
// as the StatusNotifierItem's menu (com.canonical.dbusmenu, Qt's exporter)
// and the panel draws it at the icon, closing it on Escape or a click
// elsewhere. The exported menu follows the program's tray menu: whenever the
// program shows its menu (a right click, or the panel about to open it) the
// items are brought up to date; a chosen item reaches the window as the
// command a chosen popup item posts.
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ports/popup_menu.h"
#include "platform/ports/tray_icon.h"

class QDBusServiceWatcher;

namespace nelvo {

class WindowHost;

class QtTrayIcon : public QObject, public TrayIcon {
    Q_OBJECT
public:
    // `iconFolder` holds the numbered icon pictures.
    QtTrayIcon(WindowHost& window, std::filesystem::path iconFolder);
    ~QtTrayIcon() override;

    bool available() override;
    std::string missingAreaRemedy() const override;
    bool add(int iconNumber, std::u16string_view tooltip, uint32_t callbackMessage) override;
    void modifyTooltip(std::u16string_view tooltip) override;
    void remove() override;

    // The icon's Qt object, null before add() and after remove().
    QSystemTrayIcon* qtIcon() const { return icon_.get(); }
    // What Qt reports on a click, posted as the mouse messages it stands for.
    void deliverActivation(QSystemTrayIcon::ActivationReason reason);

    // Whether the menu is exported to the panel instead of shown by us: on
    // Wayland, or when asked (`exportMenu`), tests on any platform.
    bool exportsMenu() const { return exportMenu_; }
    void setExportsMenu(bool on) { exportMenu_ = on; }
    // Brings the exported menu up to `items`: changed in place while its
    // shape (items and separators) stays, so the panel's open menu keeps its
    // item ids; rebuilt otherwise. `icon` gives an owner-drawn item's icon.
    void updateExportedMenu(const std::vector<MenuItem>& items, const std::function<QIcon(int)>& icon);
    // The exported menu, null before the first update.
    QMenu* exportedMenu() const { return exported_.get(); }

private:
    WindowHost& window_;
    std::filesystem::path iconFolder_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<QMenu> exported_;
    // On Wayland: told when a StatusNotifierWatcher appears on the session
    // bus; while there is none, the icon waits with its tooltip.
    std::unique_ptr<QDBusServiceWatcher> hostWatcher_;
    bool waitingForWatcher_ = false;
    std::u16string waitingTooltip_;
    std::vector<MenuItem> exportedItems_;
    bool exportMenu_ = false;
    int iconNumber_ = 0;
    uint32_t callbackMessage_ = 0;
};

}  // namespace nelvo
