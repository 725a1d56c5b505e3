#include "ui/window_model.h"

#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "platform/ports/window_messages.h"

namespace nelvo {

WindowModel& windowModel() {
    static WindowModel model;
    return model;
}

void WindowModel::reset() {
    std::lock_guard lock(mutex_);
    table_ = ControlTable();
    repaintPending_ = false;
}

WindowSnapshot WindowModel::snapshot() const {
    std::lock_guard lock(mutex_);
    return table_;
}

bool WindowModel::has(int id) const {
    std::lock_guard lock(mutex_);
    return table_.find(id) != nullptr;
}

ControlState WindowModel::control(int id) const {
    std::lock_guard lock(mutex_);
    const ControlState* c = table_.find(id);
    return c ? *c : ControlState{};
}

void WindowModel::invalidate() {
    WindowHost* window = platform().window;
    if (!window) return;
    {
        std::lock_guard lock(mutex_);
        if (repaintPending_) return;
        repaintPending_ = true;
    }
    window->postMessage({WM_PAINT, 0, 0});
}

WindowSnapshot WindowModel::beginRepaint() {
    std::lock_guard lock(mutex_);
    repaintPending_ = false;
    return table_;
}

bool WindowModel::repaintPending() const {
    std::lock_guard lock(mutex_);
    return repaintPending_;
}

// Each accessor: the table's operation under the lock.
#define NELVO_READ(Ret, Name, Params, Args) \
    Ret WindowModel::Name Params const {    \
        std::lock_guard lock(mutex_);       \
        return table_.Name Args;            \
    }
#define NELVO_WRITE(Ret, Name, Params, Args) \
    Ret WindowModel::Name Params {           \
        std::lock_guard lock(mutex_);        \
        return table_.Name Args;             \
    }

NELVO_READ(int, sliderPos, (int id), (id))
NELVO_READ(int, sliderMin, (int id), (id))
NELVO_READ(int, sliderMax, (int id), (id))
NELVO_WRITE(void, setSliderPos, (int id, int pos), (id, pos))
NELVO_WRITE(void, setSliderRange, (int id, int min, int max), (id, min, max))
NELVO_READ(std::u16string, text, (int id), (id))
NELVO_WRITE(void, setText, (int id, std::u16string text), (id, std::move(text)))
NELVO_READ(bool, shown, (int id), (id))
NELVO_WRITE(void, setShown, (int id, bool shown), (id, shown))
NELVO_READ(bool, windowVisible, (int id), (id))
NELVO_WRITE(void, showWindow, (int id, bool visible), (id, visible))
NELVO_READ(bool, windowEnabled, (int id), (id))
NELVO_WRITE(void, enableWindow, (int id, bool enabled), (id, enabled))
NELVO_READ(bool, checked, (int id), (id))
NELVO_WRITE(void, setChecked, (int id, bool checked), (id, checked))
NELVO_READ(bool, inUse, (int id), (id))
NELVO_WRITE(void, setInUse, (int id, bool inUse), (id, inUse))
NELVO_READ(bool, pressed, (int id), (id))
NELVO_WRITE(void, setPressed, (int id, bool pressed), (id, pressed))
NELVO_READ(ControlRect, rect, (int id), (id))
NELVO_WRITE(void, moveControl, (int id, int x, int y), (id, x, y))
NELVO_WRITE(void, resizeControl, (int id, int width, int height), (id, width, height))
NELVO_WRITE(int, addListItem, (int id, std::u16string item), (id, std::move(item)))
NELVO_WRITE(void, clearList, (int id), (id))
NELVO_READ(std::vector<std::u16string>, listItems, (int id), (id))
NELVO_READ(int, listSelection, (int id), (id))
NELVO_WRITE(bool, setListSelection, (int id, int index), (id, index))

#undef NELVO_READ
#undef NELVO_WRITE

}  // namespace nelvo
