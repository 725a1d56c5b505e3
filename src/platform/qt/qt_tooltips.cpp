/*
 * Gives rectangular areas of a single widget their own tooltips. An event filter on the widget
 * catches Qt's tooltip request, looks up the tool under the mouse and shows its text through
 * QToolTip. The filter moves along whenever the host announces a new widget. The id and position
 * of the last tip are remembered, so a text change can refresh it and deactivation can hide it.
 */
#include "platform/qt/qt_tooltips.h"

#include <QHelpEvent>
#include <QToolTip>

#include "platform/qt/qt_window_host.h"

namespace nelvo {

namespace {
QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// ToolRect excludes its right and bottom edges while this QRect constructor includes them: left 10
// and right 20 cover pixels 10 to 19.
QRect toQRect(const ToolRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
}  // namespace

QtTooltips::QtTooltips(QtWindowHost& host) {
    watch(host.widget());
    QObject::connect(&host, &QtWindowHost::widgetCreated, this, [this](QWidget* widget) { watch(widget); });
}

QtTooltips::~QtTooltips() {
    if (widget_) widget_->removeEventFilter(this);
}

void QtTooltips::watch(QWidget* widget) {
    if (widget_) widget_->removeEventFilter(this);
    widget_ = widget;
    shown_ = -1;
    if (widget_) widget_->installEventFilter(this);
}

void QtTooltips::addTool(int id, const ToolRect& rect, std::u16string_view text) {
    // Adding an id again replaces its tool and gives it a fresh order, which puts it above the
    // tools it overlaps.
    tools_[id] = Tool{rect, toQString(text), nextOrder_++};
}

void QtTooltips::setToolRect(int id, const ToolRect& rect) {
    auto it = tools_.find(id);
    if (it != tools_.end()) it->second.rect = rect;
}

void QtTooltips::updateText(int id, std::u16string_view text) {
    auto it = tools_.find(id);
    if (it == tools_.end()) return;
    QString updated = toQString(text);
    if (updated == it->second.text) return;
    it->second.text = std::move(updated);
    // A tip that is up shows the new text in place.
    if (shown_ == id && QToolTip::isVisible()) show(id, shownAt_);
}

void QtTooltips::activate(bool active) {
    active_ = active;
    if (!active && shown_ >= 0) {
        QToolTip::hideText();
        shown_ = -1;
    }
}

// Where tools overlap, the one added last wins; -1 means none, so ids must not be negative.
int QtTooltips::toolAt(QPoint pos) const {
    int found = -1, order = -1;
    for (const auto& [id, tool] : tools_) {
        if (toQRect(tool.rect).contains(pos) && tool.order > order) {
            found = id;
            order = tool.order;
        }
    }
    return found;
}

void QtTooltips::show(int id, QPoint globalPos) {
    // at() throws for an unknown id, so callers check that the tool exists first.
    const Tool& tool = tools_.at(id);
    shown_ = id;
    shownAt_ = globalPos;
    // With the tool's rectangle Qt hides the tip once the mouse leaves it.
    QToolTip::showText(globalPos, tool.text, widget_, toQRect(tool.rect));
}

bool QtTooltips::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int id = active_ ? toolAt(help->pos()) : -1;
        if (id >= 0 && !tools_.at(id).text.isEmpty()) {
            show(id, help->globalPos());
        } else {
            QToolTip::hideText();
            shown_ = -1;
        }
        // Consumed even when no tip is shown, so the widget's own tooltip handling never runs.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace nelvo
