#pragma once
// Popup menus shown at the mouse pointer: the tray icon's menus.
#include <cstdint>
#include <string>
#include <vector>

namespace nelvo {

struct MenuItem {
    uint32_t command = 0;
    std::u16string text;
    bool checked = false;
    // The item a double click would choose; shown in bold.
    bool isDefault = false;
    // Shown but not choosable.
    bool grayed = false;
    // A dividing line; the other fields do not matter.
    bool separator = false;
    // Drawn by the program's own rule for owner-drawn items, at `width` ×
    // `height` pixels, with icon `normalIcon`, or `highlightIcon` while the
    // pointer is on the item (icon numbers, 0 for none).
    bool ownerDrawn = false;
    int width = 0;
    int height = 0;
    int normalIcon = 0;
    int highlightIcon = 0;

    bool operator==(const MenuItem&) const = default;
};

enum class MenuAlign {
    Left,   // the menu's left edge at the pointer
    Right,  // the menu's right edge at the pointer
};

// The owner-drawn item: a `markWidth`-pixel column on the left in `markColumn`
// behind the icon, the rest in `itemBackground`; while highlighted, a 1-pixel
// black frame around `highlightFill`. The icon is 20 × 20 pixels at (1, 2),
// or (0, 1) highlighted; the text a single line vertically centred from
// x = `textLeft`, in black.
struct OwnerDrawnLook {
    static constexpr int markWidth = 25;
    static constexpr int textLeft = 33;
    static constexpr int iconSize = 20;
    static constexpr uint32_t markColumn = 0xDBD8D1;      // RGB(219, 216, 209)
    static constexpr uint32_t itemBackground = 0xF9F8F7;  // RGB(249, 248, 247)
    static constexpr uint32_t highlightFill = 0xB1B9CF;   // RGB(177, 185, 207)
};

// Used on the window's thread.
class PopupMenu {
public:
    virtual ~PopupMenu() = default;
    // False only for the stand-in (null_ports.h): the tray menus are then
    // neither built nor shown.
    virtual bool exists() const { return true; }
    // Shows `items` at the mouse pointer and returns once the user has chosen
    // an item or dismissed the menu: the chosen item's command, 0 for none.
    // The window's messages and timers keep running meanwhile.
    virtual uint32_t track(const std::vector<MenuItem>& items, MenuAlign align) = 0;
};

}  // namespace nelvo
