#pragma once
// The main window's tooltips: a text per tool, shown when the mouse rests
// over the tool's rectangle.
#include <string_view>

namespace nelvo {

// A rectangle in the main window's client coordinates; right and bottom are
// outside it.
struct ToolRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const ToolRect&) const = default;
};

// Tools are named by their control number. Used on the window's thread.
class Tooltips {
public:
    virtual ~Tooltips() = default;
    // Adds tool `id`, or replaces its rectangle and text.
    virtual void addTool(int id, const ToolRect& rect, std::u16string_view text) = 0;
    // Moves tool `id` (a control that moved); nothing for an unknown tool.
    virtual void setToolRect(int id, const ToolRect& rect) = 0;
    // Replaces the text of tool `id`, also while its tip is shown; nothing
    // for an unknown tool.
    virtual void updateText(int id, std::u16string_view text) = 0;
    // While inactive no tip is shown; tools start active.
    virtual void activate(bool active) = 0;
};

}  // namespace nelvo
