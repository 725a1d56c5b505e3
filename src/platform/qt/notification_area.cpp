#include "platform/qt/notification_area.h"

#include <signal.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QThread>

namespace nelvo {

namespace {
// The session's signals are blocked until start-up has built their handler; a
// logout during the wait must not be held up until the wait ends.
bool endRequested() {
    sigset_t pending;
    if (::sigpending(&pending) != 0) return false;
    return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGHUP) == 1 ||
           sigismember(&pending, SIGINT) == 1;
}
}  // namespace

bool statusNotifierWatcherPresent() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(QString::fromLatin1(kStatusNotifierWatcher)).value();
}

bool waitForNotificationArea(int seconds) {
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    constexpr int kChecksPerSecond = 10;
    for (int tick = 0;; ++tick) {
        // Each call asks the display (or the session bus) afresh.
        if (tick % kChecksPerSecond == 0 &&
            (wayland ? statusNotifierWatcherPresent() : QSystemTrayIcon::isSystemTrayAvailable()))
            return true;
        if (tick >= seconds * kChecksPerSecond || endRequested()) return false;
        QCoreApplication::processEvents();
        QThread::msleep(1000 / kChecksPerSecond);
    }
}

}  // namespace nelvo
