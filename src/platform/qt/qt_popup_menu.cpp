/*
 * Turns a list of menu items into a QMenu at the mouse pointer and returns the chosen item's
 * command. track() first looks for a tray icon that exports its menu and, if there is one, hands
 * it the items; otherwise it blocks in exec on a menu built on the stack. Each command rides on
 * its QAction as a dynamic property and is read back from the action exec returns. For owner-drawn
 * items the menu and its style share one pointer, set in initStyleOption and read by the size and
 * draw calls that follow.
 */
#include "platform/qt/qt_popup_menu.h"

#include <QAction>
#include <QCursor>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QVariant>

#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_icons.h"
#include "platform/qt/qt_tray_icon.h"

namespace nelvo {

namespace {

const char* const kCommandProperty = "nelvoCommand";

QString toQString(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

QColor rgb(uint32_t value) { return QColor::fromRgb(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF); }

}  // namespace

// Qt's style for everything but owner-drawn items, which take the size the
// program measured and its draw rule. QMenu styles its items one at a time,
// each right after initStyleOption, which names the item in `current`.
class OwnerDrawnStyle : public QProxyStyle {
public:
    explicit OwnerDrawnStyle(std::function<QIcon(int)> icon) : icon_(std::move(icon)) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem && current) return {current->width, current->height};
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem && current) {
            // A disabled item under the pointer still carries State_Selected, so both flags are
            // needed for the highlight.
            const bool selected = (option->state & State_Selected) && (option->state & State_Enabled);
            paintOwnerDrawnItem(*painter, option->rect, *current, selected, icon_(current->normalIcon),
                                icon_(current->highlightIcon));
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // Borrowed from the menu's ownerDrawn_ map, whose nodes stay put; null while a plain item is
    // being styled, which sends both overrides to Qt's own rule.
    mutable const MenuItem* current = nullptr;

private:
    std::function<QIcon(int)> icon_;
};

QtItemMenu::QtItemMenu(const std::vector<MenuItem>& items, const std::function<QIcon(int)>& icon) {
    setFont(qtDialogFont());
    bool anyOwnerDrawn = false;
    for (const MenuItem& item : items) {
        if (item.separator) {
            addSeparator();
            continue;
        }
        QAction* action = addAction(toQString(item.text));
        action->setProperty(kCommandProperty, QVariant::fromValue(item.command));
        action->setEnabled(!item.grayed);
        // Only a checked item shows a mark; Qt would draw an empty box for an
        // unchecked checkable one.
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // The bold font is a copy of the menu's font, so setFont has to come before this loop.
        if (item.isDefault) {
            QFont bold = font();
            bold.setBold(true);
            action->setFont(bold);
        }
        if (item.ownerDrawn) {
            // Stores a copy of the item, so the caller's vector need not outlive the constructor.
            ownerDrawn_.emplace(action, item);
            anyOwnerDrawn = true;
        }
    }
    // A menu of plain items gets no style at all, and initStyleOption then returns early. setStyle
    // takes no ownership; style_ keeps the object alive.
    if (anyOwnerDrawn) {
        style_ = std::make_unique<OwnerDrawnStyle>(icon);
        setStyle(style_.get());
    }
}

// Members are destroyed before the QMenu base, so without this reset the base would still refer to
// a deleted style during its own teardown.
QtItemMenu::~QtItemMenu() {
    // The style must outlive its use by the menu.
    if (style_) setStyle(nullptr);
}

uint32_t QtItemMenu::commandOf(const QAction* action) {
    // A dismissed menu gives a null action and a separator has no such property; both come out as
    // 0.
    return action ? action->property(kCommandProperty).value<uint32_t>() : 0;
}

void QtItemMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    if (!style_) return;
    auto it = ownerDrawn_.find(action);
    style_->current = it == ownerDrawn_.end() ? nullptr : &it->second;
}

void paintOwnerDrawnItem(QPainter& painter, const QRect& rect, const MenuItem& item, bool selected,
                         const QIcon& normalIcon, const QIcon& highlightIcon) {
    using Look = OwnerDrawnLook;
    painter.save();
    const int size = Look::iconSize;
    if (selected) {
        painter.fillRect(rect, Qt::black);
        // Shrinking the fill by one pixel on each side leaves the black beneath it showing as a
        // border.
        painter.fillRect(rect.adjusted(1, 1, -1, -1), rgb(Look::highlightFill));
        highlightIcon.paint(&painter, QRect(rect.left(), rect.top() + 1, size, size));
    } else {
        QRect mark = rect;
        mark.setWidth(Look::markWidth);
        painter.fillRect(mark, rgb(Look::markColumn));
        // Starts at the first pixel right of the mark column, so the two fills meet without gap or
        // overlap; bottomRight() is the last pixel inside the rectangle.
        painter.fillRect(QRect(QPoint(rect.left() + Look::markWidth, rect.top()), rect.bottomRight()),
                         rgb(Look::itemBackground));
        normalIcon.paint(&painter, QRect(rect.left() + 1, rect.top() + 2, size, size));
    }
    painter.setPen(Qt::black);
    painter.setFont(qtDialogFont());
    const QRect textArea(QPoint(rect.left() + Look::textLeft, rect.top()), rect.bottomRight());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, toQString(item.text));
    painter.restore();
}

QtPopupMenu::QtPopupMenu(std::filesystem::path iconFolder) : iconFolder_(std::move(iconFolder)) {}

QIcon QtPopupMenu::icon(int number) {
    if (number == 0) return {};
    auto it = icons_.find(number);
    if (it == icons_.end()) it = icons_.emplace(number, loadNumberedIcon(iconFolder_, number)).first;
    return it->second;
}

QPoint QtPopupMenu::menuPosition(QPoint pointer, QSize size, MenuAlign align) {
    // Puts the menu's right edge at the pointer: with x 500 and a width of 120 it opens at 380.
    if (align == MenuAlign::Right) pointer.rx() -= size.width();
    return pointer;
}

uint32_t QtPopupMenu::track(const std::vector<MenuItem>& items, MenuAlign align) {
    if (items.empty()) return 0;
    if (tray_ && tray_->exportsMenu()) {
        tray_->updateExportedMenu(items, [this](int number) { return icon(number); });
        return 0;
    }
    QtItemMenu menu(items, [this](int number) { return icon(number); });
    // exec runs a nested event loop, so the window's messages keep flowing;
    // Qt moves the menu onto the screen when it would leave it.
    const QAction* chosen = menu.exec(menuPosition(QCursor::pos(), menu.sizeHint(), align));
    // The action belongs to the menu, so its command must be read before the menu goes out of
    // scope.
    return QtItemMenu::commandOf(chosen);
}

}  // namespace nelvo
