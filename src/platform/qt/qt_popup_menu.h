#pragma once
// Popup menus on QMenu. Plain items are Qt's own (the default item in bold,
// a check mark only on checked items); owner-drawn items are measured and
// painted by the program's rule (OwnerDrawnLook) through a style that stands
// in for Qt's only for them.
#include <QIcon>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ports/popup_menu.h"

class QPainter;

namespace nelvo {

class OwnerDrawnStyle;
class QtTrayIcon;

// One menu built from a model: the QAction of each item carries its command.
class QtItemMenu : public QMenu {
public:
    QtItemMenu(const std::vector<MenuItem>& items, const std::function<QIcon(int)>& icon);
    ~QtItemMenu() override;

    // The command of `action`, 0 for none.
    static uint32_t commandOf(const QAction* action);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    std::map<const QAction*, MenuItem> ownerDrawn_;
    std::unique_ptr<OwnerDrawnStyle> style_;
};

// Paints one owner-drawn item into `rect`.
void paintOwnerDrawnItem(QPainter& painter, const QRect& rect, const MenuItem& item, bool selected,
                         const QIcon& normalIcon, const QIcon& highlightIcon);

class QtPopupMenu : public PopupMenu {
public:
    // `iconFolder` holds the numbered icon pictures.
    explicit QtPopupMenu(std::filesystem::path iconFolder);

    // Where the tray icon exports its menu to the panel (on Wayland), track()
    // hands it the items and returns 0 at once: the panel shows the menu and
    // the chosen item comes later, posted by the icon.
    void exportThrough(QtTrayIcon* icon) { tray_ = icon; }

    uint32_t track(const std::vector<MenuItem>& items, MenuAlign align) override;

    // Where a menu of `size` opens for the pointer at `pointer`.
    static QPoint menuPosition(QPoint pointer, QSize size, MenuAlign align);
    QIcon icon(int number);

private:
    std::filesystem::path iconFolder_;
    std::map<int, QIcon> icons_;
    QtTrayIcon* tray_ = nullptr;
};

}  // namespace nelvo
