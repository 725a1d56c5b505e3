/*
 * Makes a window whose controls are painted, not widgets, readable to assistive technology by
 * giving Qt one accessible interface per control id. publish() replaces the list of controls and
 * announces what differs from the one before. The interfaces keep no copy of a control: they look
 * their id up in the current list on each question, and answer as invalid once it is gone.
 * Requests travel the other way, through the callbacks given to setRequests(). Qt gets the
 * window's own interface from a factory, which finds the instance to serve in a file-wide pointer.
 */
#include "platform/qt/qt_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace nelvo {

namespace {

// The factory is a plain function without a context argument, so it finds its instance here; the
// one constructed last is served.
QtAccessibility* served = nullptr;  // GUI thread only

QString toQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// One painted control: it has no object of its own; it reads its state from
// the port's last publication, so it always tells what the window shows.
class ControlAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleValueInterface {
public:
    ControlAccessible(QtAccessibility& owner, int id) : owner_(owner), id_(id) {}

    bool isValid() const override { return owner_.widget() && owner_.control(id_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_.widget() ? owner_.widget()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner_.widget()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        const AccessibleControl* c = owner_.control(id_);
        if (!c) return {};
        if (t == QAccessible::Name) return toQString(c->name);
        if (t == QAccessible::Value && c->role == AccessibleRole::Slider) return QString::number(c->value);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const AccessibleControl* c = owner_.control(id_);
        QWidget* w = owner_.widget();
        if (!c || !w) return {};
        const QPoint topLeft = w->mapToGlobal(QPoint(c->rect.left, c->rect.top));
        // The differences are the size, so right and bottom count as outside the control: left 10
        // and right 50 give a width of 40.
        return {topLeft, QSize(c->rect.right - c->rect.left, c->rect.bottom - c->rect.top)};
    }

    QAccessible::Role role() const override {
        const AccessibleControl* c = owner_.control(id_);
        // A control that has left the list is treated as a label and so reads as static text.
        switch (c ? c->role : AccessibleRole::Label) {
        case AccessibleRole::PushButton: return QAccessible::PushButton;
        case AccessibleRole::CheckBox: return QAccessible::CheckBox;
        case AccessibleRole::Slider: return QAccessible::Slider;
        case AccessibleRole::Image: return QAccessible::Graphic;
        case AccessibleRole::Label: break;
        }
        return QAccessible::StaticText;
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        const AccessibleControl* c = owner_.control(id_);
        if (!c) {
            s.invisible = true;
            return s;
        }
        s.disabled = !c->enabled;
        s.focusable = c->focusable;
        s.focused = c->focused;
        if (c->role == AccessibleRole::CheckBox) {
            s.checkable = true;
            s.checked = c->checked;
        }
        return s;
    }

    // The caller gets a bare void*, so the casts matter: each moves the pointer to the wanted
    // base, which lies at another address than the first one. What is offered depends on the role,
    // so a label or an image has no actions and only a slider has a value.
    void* interface_cast(QAccessible::InterfaceType type) override {
        const AccessibleControl* c = owner_.control(id_);
        if (!c) return nullptr;
        if (type == QAccessible::ActionInterface && c->role != AccessibleRole::Label && c->role != AccessibleRole::Image)
            return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::ValueInterface && c->role == AccessibleRole::Slider)
            return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    // Actions: press (buttons), toggle (check boxes), and focus.
    QStringList actionNames() const override {
        const AccessibleControl* c = owner_.control(id_);
        if (!c) return {};
        QStringList names;
        if (c->role == AccessibleRole::PushButton) names << pressAction();
        if (c->role == AccessibleRole::CheckBox) names << toggleAction();
        if (c->focusable) names << setFocusAction();
        return names;
    }
    void doAction(const QString& name) override {
        const AccessibleRequests& r = owner_.requests();
        // Both names lead to the same request, so a check box is toggled by a press. Nothing
        // changes here: the new state is seen once the window publishes it.
        if ((name == pressAction() || name == toggleAction()) && r.press) r.press(id_);
        else if (name == setFocusAction() && r.focus) r.focus(id_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QVariant currentValue() const override {
        const AccessibleControl* c = owner_.control(id_);
        return c ? QVariant(c->value) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        const AccessibleRequests& r = owner_.requests();
        // Only a request: currentValue() keeps giving the old number until a publish() brings the
        // new one.
        if (r.setValue && value.canConvert<int>()) r.setValue(id_, value.toInt());
    }
    QVariant maximumValue() const override {
        const AccessibleControl* c = owner_.control(id_);
        return c ? QVariant(c->maximum) : QVariant();
    }
    QVariant minimumValue() const override {
        const AccessibleControl* c = owner_.control(id_);
        return c ? QVariant(c->minimum) : QVariant();
    }
    QVariant minimumStepSize() const override { return 1; }

private:
    QtAccessibility& owner_;
    int id_;
};

// The window: a widget whose children are the painted controls.
class WindowAccessible : public QAccessibleWidget {
public:
    WindowAccessible(QWidget* widget, QtAccessibility& owner)
        : QAccessibleWidget(widget, QAccessible::Window, QStringLiteral("Nelvo")), owner_(owner) {}

    int childCount() const override { return static_cast<int>(owner_.controls().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        return owner_.interfaceOf(owner_.controls()[static_cast<std::size_t>(index)].id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Comparing pointers works because interfaceOf() gives the same object for an id until the
        // widget changes.
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Takes screen coordinates, as rect() gives them; where controls overlap, the first in the
        // published list wins.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c->rect().contains(x, y)) return c;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        for (const AccessibleControl& c : owner_.controls())
            if (c.focused) return owner_.interfaceOf(c.id);
        return nullptr;
    }

private:
    QtAccessibility& owner_;
};

// Qt may ask for an interface for any object; null leaves the others to its remaining factories.
QAccessibleInterface* windowFactory(const QString&, QObject* object) {
    if (served && object && object == served->widget()) return new WindowAccessible(served->widget(), *served);
    return nullptr;
}

}  // namespace

QtAccessibility::QtAccessibility() : announcer_(QAccessible::updateAccessibility) {
    // The static initialiser installs the factory once per process, however many instances are
    // made.
    static const bool installed = (QAccessible::installFactory(windowFactory), true);
    (void)installed;
    served = this;
}

QtAccessibility::~QtAccessibility() {
    // The controls' interfaces hold a reference to this object, so they are deleted before it
    // goes.
    setWidget(nullptr);
    // A newer instance may have taken over, and then it must stay served.
    if (served == this) served = nullptr;
}

void QtAccessibility::setWidget(QWidget* widget) {
    // A destroyed widget leaves widget_ null: its controls' interfaces are
    // still given back (to none, or on the next widget).
    if (widget && widget_ == widget) return;
    // Registered interfaces sit in Qt's cache, so they are deleted through their unique id, which
    // removes them there as well.
    for (auto& [id, iface] : interfaces_) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    interfaces_.clear();
    // With the list emptied, the next publish() has nothing to compare with: it announces a
    // reorder, but no changes against the previous window.
    controls_.clear();
    widget_ = widget;
}

// The pointer leads into controls_, so it is good only until the next publish() or setWidget().
const AccessibleControl* QtAccessibility::control(int id) const {
    for (const AccessibleControl& c : controls_)
        if (c.id == id) return &c;
    return nullptr;
}

// Creates the interface on first use and keeps it even while its control is missing from the list,
// so an id that returns gets the same object back.
QAccessibleInterface* QtAccessibility::interfaceOf(int id) {
    auto& iface = interfaces_[id];
    if (!iface) {
        iface = new ControlAccessible(*this, id);
        QAccessible::registerAccessibleInterface(iface);
    }
    return iface;
}

void QtAccessibility::setRequests(AccessibleRequests requests) { requests_ = std::move(requests); }

void QtAccessibility::publish(std::vector<AccessibleControl> controls) {
    // The new list is in place before anything is announced, because a listener may query the
    // interfaces while it handles an event and must read the new state.
    std::vector<AccessibleControl> before = std::move(controls_);
    controls_ = std::move(controls);
    if (!widget_) return;
    bool reordered = before.size() != controls_.size();
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const AccessibleControl* old = nullptr;
        for (const AccessibleControl& b : before)
            if (b.id == controls_[i].id) old = &b;
        // Together with the size check this catches additions, removals and moves: going from ids
        // 1, 2 to 2, 1 keeps the size and finds both ids, but index 0 differs.
        if (!old || (i < before.size() && before[i].id != controls_[i].id)) reordered = true;
        announce(old, controls_[i]);
    }
    if (reordered) {
        QAccessibleEvent event(widget_.data(), QAccessible::ObjectReorder);
        announcer_(&event);
    }
}

// Sends a separate event for each kind of difference. A control that was not in the list before
// gets none, as the reorder event covers it.
void QtAccessibility::announce(const AccessibleControl* before, const AccessibleControl& now) {
    if (!before || *before == now) return;
    QAccessibleInterface* iface = interfaceOf(now.id);
    // A set bit here says that the state changed, not what it is now: enabling a control sets the
    // disabled bit just as disabling it does.
    QAccessible::State changed;
    changed.disabled = before->enabled != now.enabled;
    changed.checked = before->checked != now.checked;
    changed.focused = before->focused != now.focused;
    changed.focusable = before->focusable != now.focusable;
    if (changed.disabled || changed.checked || changed.focused || changed.focusable) {
        QAccessibleStateChangeEvent event(iface, changed);
        announcer_(&event);
    }
    // A new range alone also counts as a value change, sent with the unchanged value.
    if (before->value != now.value || before->minimum != now.minimum || before->maximum != now.maximum) {
        QAccessibleValueChangeEvent event(iface, now.value);
        announcer_(&event);
    }
    if (before->name != now.name) {
        QAccessibleEvent event(iface, QAccessible::NameChanged);
        announcer_(&event);
    }
    // Only the control gaining the focus sends this; the one losing it is covered by its state
    // change.
    if (now.focused && !before->focused) {
        QAccessibleEvent event(iface, QAccessible::Focus);
        announcer_(&event);
    }
}

}  // namespace nelvo
