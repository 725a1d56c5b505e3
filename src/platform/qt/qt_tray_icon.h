#pragma once
// The tray icon on QSystemTrayIcon. Clicks are posted to the window host as
// the callback message, so the window's own handler decides what they do.
// Qt shows the icon again by itself when the desktop's tray host restarts.
#include <QObject>
#include <QSystemTrayIcon>
#include <filesystem>
#include <memory>

#include "platform/ports/tray_icon.h"

namespace nelvo {

class WindowHost;

class QtTrayIcon : public QObject, public TrayIcon {
    Q_OBJECT
public:
    // `iconFolder` holds the numbered icon pictures.
    QtTrayIcon(WindowHost& window, std::filesystem::path iconFolder);
    ~QtTrayIcon() override;

    bool available() override;
    bool add(int iconNumber, std::u16string_view tooltip, uint32_t callbackMessage) override;
    void modifyTooltip(std::u16string_view tooltip) override;
    void remove() override;

    // The icon's Qt object, null before add() and after remove().
    QSystemTrayIcon* qtIcon() const { return icon_.get(); }
    // What Qt reports on a click, posted as the mouse messages it stands for.
    void deliverActivation(QSystemTrayIcon::ActivationReason reason);

private:
    WindowHost& window_;
    std::filesystem::path iconFolder_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    int iconNumber_ = 0;
    uint32_t callbackMessage_ = 0;
};

}  // namespace nelvo
