#pragma once
// Every control of the main window and the native controls' rules for
// changing them (a trackbar clamps its position, a list drops a selection
// past its end). Not locked: WindowModel owns the one shared instance and a
// copy of it is a snapshot.
#include <string>
#include <vector>

#include "ui/control_state.h"

namespace nelvo {

class ControlTable {
public:
    // The controls as dialog 102's resource creates them.
    ControlTable();

    // In control-number order.
    const std::vector<ControlState>& controls() const { return controls_; }
    // Null for a number the dialog does not have.
    const ControlState* find(int id) const;
    ControlState* find(int id);

    // Setters ignore a number the dialog does not have and a control of the
    // wrong kind; getters then answer 0, false or empty, as a message to a
    // missing control would.

    // Trackbar. setSliderPos clamps into the range (first to the minimum, then
    // to the maximum); setSliderRange clamps the position into the new range.
    int sliderPos(int id) const;
    int sliderMin(int id) const;
    int sliderMax(int id) const;
    void setSliderPos(int id, int pos);
    void setSliderRange(int id, int min, int max);

    std::u16string text(int id) const;
    void setText(int id, std::u16string text);

    bool shown(int id) const;
    void setShown(int id, bool shown);
    bool windowVisible(int id) const;
    void showWindow(int id, bool visible);
    bool windowEnabled(int id) const;
    void enableWindow(int id, bool enabled);

    // Check box tick.
    bool checked(int id) const;
    void setChecked(int id, bool checked);

    // Buttons.
    bool inUse(int id) const;
    void setInUse(int id, bool inUse);
    bool pressed(int id) const;
    void setPressed(int id, bool pressed);

    // The keyboard focus: the control that has it, 0 for none. setFocused
    // gives it to `id` (0 or a number the dialog does not have: to none).
    int focused() const;
    void setFocused(int id);

    // Position and size in pixels (window client coordinates).
    ControlRect rect(int id) const;
    void moveControl(int id, int x, int y);
    void resizeControl(int id, int width, int height);

    // The mode list. addListItem returns the new item's index, or -1.
    int addListItem(int id, std::u16string item);
    void clearList(int id);
    std::vector<std::u16string> listItems(int id) const;
    int listSelection(int id) const;
    // An index outside the items clears the selection and returns false.
    bool setListSelection(int id, int index);

    // Tooltips. addTool gives a control its tool (or replaces its text);
    // setToolText changes the text of an existing tool only and answers
    // whether the control has one.
    bool hasTool(int id) const;
    std::u16string toolText(int id) const;
    void addTool(int id, std::u16string text);
    bool setToolText(int id, std::u16string text);
    const TooltipControlState& tooltipControl() const { return tooltips_; }
    void setTooltipControl(const TooltipControlState& state) { tooltips_ = state; }

private:
    ControlState* findKind(int id, ControlKind kind);
    const ControlState* findKind(int id, ControlKind kind) const;
    ControlState* findButton(int id);
    const ControlState* findButton(int id) const;

    std::vector<ControlState> controls_;
    TooltipControlState tooltips_;
};

}  // namespace nelvo
