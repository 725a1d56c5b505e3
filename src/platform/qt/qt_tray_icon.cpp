#include "platform/qt/qt_tray_icon.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QString>
#include <QVariant>

#include "platform/ports/mouse_messages.h"
#include "platform/ports/window_messages.h"
#include "platform/ports/window_host.h"
#include "platform/qt/notification_area.h"
#include "platform/qt/qt_icons.h"

namespace nelvo {

namespace {
QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Whether `a` and `b` have the same items and separators in the same places.
bool sameShape(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].separator != b[i].separator) return false;
    return true;
}

void setAction(QAction& action, const MenuItem& item, const std::function<QIcon(int)>& icon) {
    action.setText(toQString(item.text));
    action.setData(QVariant::fromValue(item.command));
    action.setEnabled(!item.grayed);
    action.setCheckable(item.checked);
    action.setChecked(item.checked);
    action.setIcon(item.ownerDrawn ? icon(item.normalIcon) : QIcon());
}

}  // namespace

QtTrayIcon::QtTrayIcon(WindowHost& window, std::filesystem::path iconFolder)
    : window_(window), iconFolder_(std::move(iconFolder)), exportMenu_(onWayland()) {
    if (!onWayland()) return;
    // The icon waits for a watcher (add); the one that comes gets it.
    hostWatcher_ = std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(kStatusNotifierWatcher),
                                                         QDBusConnection::sessionBus(),
                                                         QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(hostWatcher_.get(), &QDBusServiceWatcher::serviceRegistered, this, [this] {
        if (waitingForWatcher_) add(iconNumber_, waitingTooltip_, callbackMessage_);
    });
}

QtTrayIcon::~QtTrayIcon() { remove(); }

bool QtTrayIcon::available() {
    // Qt decides once per process, at its first look, between the D-Bus tray
    // and the X11 one: on Wayland it must not look before a watcher is there.
    if (onWayland()) return statusNotifierWatcherPresent();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

std::string QtTrayIcon::missingAreaRemedy() const {
    if (!onWayland()) return {};
    return "On Wayland the notification area is a StatusNotifierItem host (a StatusNotifierWatcher on the "
           "session bus) and none is running: on GNOME install and enable the AppIndicator extension "
           "(Debian package gnome-shell-extension-appindicator), elsewhere use a panel with a tray "
           "(KDE Plasma's, waybar's tray module, swaybar with tray_output).";
}

void QtTrayIcon::updateExportedMenu(const std::vector<MenuItem>& items, const std::function<QIcon(int)>& icon) {
    if (!exported_) {
        exported_ = std::make_unique<QMenu>();
        QObject::connect(exported_.get(), &QMenu::triggered, this, [this](QAction* action) {
            const auto command = action->data().value<uint32_t>();
            if (command != 0) window_.postMessage({WM_COMMAND, command, 0});
        });
        // The panel is about to open the menu: the program brings it up to
        // date as for a right click.
        QObject::connect(exported_.get(), &QMenu::aboutToShow, this,
                         [this] { deliverActivation(QSystemTrayIcon::Context); });
        if (icon_) icon_->setContextMenu(exported_.get());
    }
    if (sameShape(items, exportedItems_)) {
        const QList<QAction*> actions = exported_->actions();
        for (size_t i = 0; i < items.size(); ++i)
            if (!items[i].separator) setAction(*actions[static_cast<qsizetype>(i)], items[i], icon);
    } else {
        exported_->clear();
        for (const MenuItem& item : items) {
            if (item.separator) exported_->addSeparator();
            else setAction(*exported_->addAction(QString()), item, icon);
        }
    }
    exportedItems_ = items;
}

bool QtTrayIcon::add(int iconNumber, std::u16string_view tooltip, uint32_t callbackMessage) {
    iconNumber_ = iconNumber;
    callbackMessage_ = callbackMessage;
    // Made before a watcher exists, Qt's icon would never reach one (above):
    // on Wayland the icon is made when a watcher appears.
    waitingForWatcher_ = hostWatcher_ && !statusNotifierWatcherPresent();
    if (waitingForWatcher_) {
        waitingTooltip_ = tooltip;
        return false;
    }
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        QObject::connect(icon_.get(), &QSystemTrayIcon::activated, this,
                         [this](QSystemTrayIcon::ActivationReason reason) { deliverActivation(reason); });
        if (exported_) icon_->setContextMenu(exported_.get());
    }
    icon_->setIcon(loadNumberedIcon(iconFolder_, iconNumber));
    icon_->setToolTip(toQString(tooltip));
    // Shown even without a tray: Qt embeds the icon once a tray host appears.
    icon_->show();
    // The panel may open the exported menu before any click reaches us: it
    // gets its items now, as for a right click.
    if (exportMenu_ && !exported_) deliverActivation(QSystemTrayIcon::Context);
    return available();
}

void QtTrayIcon::modifyTooltip(std::u16string_view tooltip) {
    if (waitingForWatcher_) waitingTooltip_ = tooltip;
    if (icon_) icon_->setToolTip(toQString(tooltip));
}

void QtTrayIcon::remove() {
    waitingForWatcher_ = false;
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
