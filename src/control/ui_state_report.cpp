/*
 * Turns a snapshot of the main window's controls into text, one line for each control.
 * uiStateLines walks the snapshot in its own order, stateLine picks the fields that suit the
 * control's kind, and quotedText keeps free text from breaking a line apart. It works from the
 * snapshot, except for the manual's name, which is read from globalState when the line is built.
 */
#include "control/ui_state_report.h"

#include <cstdio>

#include "base/global_state.h"
#include "base/wide_text.h"
#include "ui/control_ids.h"
#include "ui/never_drawn.h"

namespace nelvo {

std::string quotedText(std::u16string_view text) {
    std::string out = "\"";
    for (char c : toUtf8(text)) {
        // Compared as unsigned, since a signed char would make the bytes of a non-ASCII letter
        // negative and so less than 0x20. As it is, they pass through and the text stays UTF-8.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                // Room for a backslash, "x", two hex digits and the closing zero: byte 0x1B
                // becomes \x1b.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", byte);
                out += hex;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

namespace {

const char* flag(bool b) { return b ? "1" : "0"; }

std::string stateLine(const ControlState& c) {
    std::string line = std::to_string(c.id) + " " + std::string(controlKindName(c.kind));
    // Appends to `line` by reference, so where it is called sets the place of these two fields.
    // Labels and the mode list skip it and print no visible= or enabled=.
    auto window = [&] {
        line += std::string(" visible=") + flag(c.windowVisible) + " enabled=" + flag(c.windowEnabled);
    };
    switch (c.kind) {
    case ControlKind::Label:
        line += std::string(" shown=") + flag(c.shown) + " text=" + quotedText(c.text);
        break;
    case ControlKind::ModeList:
        line += " selection=" + std::to_string(c.selection) + " items=" + std::to_string(c.items.size());
        break;
    case ControlKind::Slider:
        window();
        line += " range=" + std::to_string(c.rangeMin) + ".." + std::to_string(c.rangeMax) +
                " pos=" + std::to_string(c.pos) + " shown=" + flag(c.shown);
        break;
    case ControlKind::CheckBox:
        window();
        line += std::string(" checked=") + flag(c.checked) + " text=" + quotedText(c.text);
        break;
    case ControlKind::ModeButton:
    case ControlKind::WindowButton:
        window();
        line += std::string(" inuse=") + flag(c.inUse) + " pressed=" + flag(c.pressed);
        break;
    case ControlKind::SystemButton:
        window();
        line += std::string(" pressed=") + flag(c.pressed) + " text=" + quotedText(c.text);
        break;
    case ControlKind::ImageStatic:
        window();
        line += std::string(" shown=") + flag(c.shown);
        break;
    case ControlKind::ProgressBar:
        window();
        break;
    }
    // The fields from here on are written only when they apply, so a line without focused=1 means
    // the control has no focus. They follow the kind's own fields, whose places stay the same.
    if (c.focused) line += " focused=1";
    if (c.hasTool) line += " tip=" + quotedText(c.toolText);
    // The help button opens the manual of the chosen language.
    if (c.id == kManualButton) line += " manual=" + quotedText(globalState.UserManualName);
    // So that a text such as "(charging)" is not taken for something shown.
    if (isNeverDrawn(c.id)) line += " drawn=never";
    return line;
}

}  // namespace

std::vector<std::string> uiStateLines(const WindowSnapshot& snapshot) {
    std::vector<std::string> lines;
    lines.reserve(snapshot.controls().size());
    for (const ControlState& c : snapshot.controls()) lines.push_back(stateLine(c));
    return lines;
}

}  // namespace nelvo
