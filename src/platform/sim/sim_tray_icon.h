#pragma once
// The simulated desktop's notification area: the icon is recorded, not shown,
// and nelvo-sim clicks it.
#include <mutex>
#include <string>

#include "platform/ports/tray_icon.h"

namespace nelvo {

class SimTrayIcon : public TrayIcon {
public:
    // `areaExists`: whether the simulated desktop has a notification area.
    explicit SimTrayIcon(bool areaExists) : areaExists_(areaExists) {}

    bool available() override { return areaExists_; }
    bool add(int iconNumber, std::u16string_view tooltip, uint32_t callbackMessage) override;
    void modifyTooltip(std::u16string_view tooltip) override;
    void remove() override;

    // From any thread.
    struct State {
        bool added = false;
        int iconNumber = 0;
        uint32_t callbackMessage = 0;
        std::u16string tooltip;
    };
    State state() const;

private:
    const bool areaExists_;
    mutable std::mutex mutex_;
    State state_;
};

}  // namespace nelvo
