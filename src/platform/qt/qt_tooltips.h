#pragma once
// The main window's tooltips on QToolTip: when the mouse rests over the
// window, the tool under it (if any) shows its text until the mouse leaves
// the tool's rectangle.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>

#include "platform/ports/tooltips.h"

namespace nelvo {

class QtWindowHost;

class QtTooltips : public QObject, public Tooltips {
    Q_OBJECT
public:
    // Follows the host's window, also one created later.
    explicit QtTooltips(QtWindowHost& host);
    ~QtTooltips() override;

    void addTool(int id, const ToolRect& rect, std::u16string_view text) override;
    void setToolRect(int id, const ToolRect& rect) override;
    void updateText(int id, std::u16string_view text) override;
    void activate(bool active) override;

    // The tool whose rectangle holds `pos` (client coordinates), -1 for none;
    // the last added wins where tools overlap.
    int toolAt(QPoint pos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tool {
        ToolRect rect;
        QString text;
        int order = 0;
    };
    void watch(QWidget* widget);
    void show(int id, QPoint globalPos);

    QPointer<QWidget> widget_;
    std::map<int, Tool> tools_;
    int nextOrder_ = 0;
    bool active_ = true;
    int shown_ = -1;  // the tool whose tip is up, -1 for none
    QPoint shownAt_;
};

}  // namespace nelvo
