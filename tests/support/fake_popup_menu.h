#pragma once
// Popup menus, recorded: each track() adds "track left" or "track right",
// then one line per item, in order:
//   item 32771 "Exit" default            (marks: checked, default, grayed)
//   separator
//   owner 32794 "Default" 130x22 166/166 (size, normal/highlighted icon)
// It returns `choice`, or what `choose` picks from the items when set.
#include <functional>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "platform/ports/call_history.h"
#include "platform/ports/popup_menu.h"

namespace nelvo::test {

class FakePopupMenu : public PopupMenu {
public:
    uint32_t track(const std::vector<MenuItem>& items, MenuAlign align) override {
        calls.record(align == MenuAlign::Right ? "track right" : "track left");
        for (const MenuItem& item : items) calls.record(describe(item));
        menus.push_back(items);
        return choose ? choose(items) : choice;
    }

    static std::string describe(const MenuItem& item) {
        if (item.separator) return "separator";
        std::string line = (item.ownerDrawn ? "owner " : "item ") + std::to_string(item.command) + " \"" +
                           toUtf8(item.text) + "\"";
        if (item.ownerDrawn) {
            line += " " + std::to_string(item.width) + "x" + std::to_string(item.height) + " " +
                    std::to_string(item.normalIcon) + "/" + std::to_string(item.highlightIcon);
        }
        if (item.checked) line += " checked";
        if (item.isDefault) line += " default";
        if (item.grayed) line += " grayed";
        return line;
    }
    std::vector<std::string> lines() const { return calls.lines(); }

    uint32_t choice = 0;
    std::function<uint32_t(const std::vector<MenuItem>&)> choose;
    std::vector<std::vector<MenuItem>> menus;  // every menu shown, oldest first
    CallHistory calls;
};

}  // namespace nelvo::test
