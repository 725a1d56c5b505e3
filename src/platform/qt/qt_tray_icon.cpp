#include "platform/qt/qt_tray_icon.h"

#include <QString>

#include "platform/ports/mouse_messages.h"
#include "platform/ports/window_host.h"
#include "platform/qt/qt_icons.h"

namespace nelvo {

namespace {
QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}
}  // namespace

QtTrayIcon::QtTrayIcon(WindowHost& window, std::filesystem::path iconFolder)
    : window_(window), iconFolder_(std::move(iconFolder)) {}

QtTrayIcon::~QtTrayIcon() { remove(); }

bool QtTrayIcon::available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool QtTrayIcon::add(int iconNumber, std::u16string_view tooltip, uint32_t callbackMessage) {
    iconNumber_ = iconNumber;
    callbackMessage_ = callbackMessage;
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        QObject::connect(icon_.get(), &QSystemTrayIcon::activated, this,
                         [this](QSystemTrayIcon::ActivationReason reason) { deliverActivation(reason); });
    }
    icon_->setIcon(loadNumberedIcon(iconFolder_, iconNumber));
    icon_->setToolTip(toQString(tooltip));
    // Shown even without a tray: Qt embeds the icon once a tray host appears.
    icon_->show();
    return available();
}

void QtTrayIcon::modifyTooltip(std::u16string_view tooltip) {
    if (icon_) icon_->setToolTip(toQString(tooltip));
}

void QtTrayIcon::remove() {
    if (!icon_) return;
    icon_->hide();
    icon_.reset();
}

void QtTrayIcon::deliverActivation(QSystemTrayIcon::ActivationReason reason) {
    uint32_t down = 0, up = 0;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        down = WM_LBUTTONDOWN;
        up = WM_LBUTTONUP;
        break;
    case QSystemTrayIcon::DoubleClick:
        // Follows the first click's Trigger, as the second press of a pair.
        down = WM_LBUTTONDBLCLK;
        up = WM_LBUTTONUP;
        break;
    case QSystemTrayIcon::Context:
        down = WM_RBUTTONDOWN;
        up = WM_RBUTTONUP;
        break;
    case QSystemTrayIcon::MiddleClick:
        down = WM_MBUTTONDOWN;
        up = WM_MBUTTONUP;
        break;
    default:
        return;
    }
    const auto id = static_cast<uintptr_t>(iconNumber_);
    window_.postMessage({callbackMessage_, id, static_cast<intptr_t>(down)});
    window_.postMessage({callbackMessage_, id, static_cast<intptr_t>(up)});
}

}  // namespace nelvo
