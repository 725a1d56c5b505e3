#pragma once
// The main window's controls as assistive technology (a screen reader) sees
// them: the window publishes its painted controls, with their role, name,
// state and value, and carries out what a client asks of them.
#include <functional>
#include <string>
#include <vector>

#include "platform/ports/tooltips.h"

namespace nelvo {

enum class AccessibleRole { PushButton, CheckBox, Slider, Label, Image };

struct AccessibleControl {
    int id = 0;  // the control's number
    AccessibleRole role = AccessibleRole::Label;
    std::u16string name;
    ToolRect rect;  // client coordinates
    bool enabled = true;
    bool focusable = false;
    bool focused = false;
    bool checked = false;  // check boxes
    int minimum = 0;       // sliders
    int maximum = 0;
    int value = 0;
    bool operator==(const AccessibleControl&) const = default;
};

// What a client may ask, handled on the window's thread: press a button or
// toggle a check box, set a slider's value, give a control the focus. Each
// answers whether it was done (a disabled or hidden control refuses).
struct AccessibleRequests {
    std::function<bool(int)> press;
    std::function<bool(int, int)> setValue;
    std::function<bool(int)> focus;
};

// Used on the window's thread.
class Accessibility {
public:
    virtual ~Accessibility() = default;
    // The visible controls in reading order, as they now stand. The port
    // announces what changed since the last call (states, values, names,
    // the focus).
    virtual void publish(std::vector<AccessibleControl> controls) = 0;
    virtual void setRequests(AccessibleRequests requests) = 0;
};

}  // namespace nelvo
