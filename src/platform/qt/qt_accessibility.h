#pragma once
// The main window's painted controls in Qt's accessibility framework, so
// AT-SPI (and with it every screen reader) sees them: the window's widget
// gets an accessible interface whose children are the published controls,
// each with its role, name, state, value (sliders) and actions (press,
// toggle, focus). Changes between two publications are announced.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "platform/ports/accessibility.h"

class QAccessibleEvent;
class QAccessibleInterface;

namespace nelvo {

class QtAccessibility : public Accessibility {
public:
    // Installs the factory that gives the window its interface (once per
    // process; the last QtAccessibility made is the one served).
    QtAccessibility();
    ~QtAccessibility() override;

    // The widget the controls are painted on (nullptr: none).
    void setWidget(QWidget* widget);
    QWidget* widget() const { return widget_; }

    void publish(std::vector<AccessibleControl> controls) override;
    void setRequests(AccessibleRequests requests) override;

    const std::vector<AccessibleControl>& controls() const { return controls_; }
    const AccessibleControl* control(int id) const;
    const AccessibleRequests& requests() const { return requests_; }
    // The interface of control `id`, made (and registered with Qt) on first
    // use and kept while the widget lives.
    QAccessibleInterface* interfaceOf(int id);
    // Where announcements go: QAccessible::updateAccessibility, which drops
    // them while no client listens; a test watches them here instead.
    void setAnnouncer(std::function<void(QAccessibleEvent*)> announcer) { announcer_ = std::move(announcer); }

private:
    void announce(const AccessibleControl* before, const AccessibleControl& now);

    QPointer<QWidget> widget_;
    std::vector<AccessibleControl> controls_;
    AccessibleRequests requests_;
    std::map<int, QAccessibleInterface*> interfaces_;
    std::function<void(QAccessibleEvent*)> announcer_;  // registered with QAccessible, which owns them
};

}  // namespace nelvo
