/*
 * Acts on the tray icon, its menus and the about box as a user would, and reports what came of it.
 * The handlers run outside the window's thread, so actions reach the window as posted messages or
 * as functions run there through onWindowThread. After an action, settle or settleMenu waits until
 * the window has caught up, so that a following command sees the result. With a simulated menu, a
 * choice or dismissal goes to the menu object; without one, a chosen command is posted straight to
 * the window.
 */
#include "control/tray_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "base/wide_text.h"
#include "control/command_args.h"
#include "control/command_names.h"
#include "control/command_registry.h"
#include "platform/ports/mouse_messages.h"
#include "platform/ports/platform.h"
#include "platform/ports/tray_icon.h"
#include "platform/ports/window_host.h"
#include "platform/sim/sim_popup_menu.h"
#include "status/tray_icon.h"
#include "status/tray_menus.h"
#include "ui/about_box.h"

namespace nelvo {

namespace {

// Runs `fn` on the window's thread; the reason it could not, or nullopt.
std::optional<std::string> onWindowThread(Platform* p, const std::string& name, const std::function<void()>& fn) {
    // Checked first, because a missing window and a loop that is ending get different replies.
    if (!p->window->exists()) return name + ": the program has no window";
    if (!p->window->invokeAndWait(fn)) return name + ": the program is ending";
    return std::nullopt;
}

// Waits until the window has handled what was posted to it before this call
// (or, when that opened a menu or a dialog, until its nested loop runs).
// A loop that has ended meanwhile (Exit) has handled it too.
void settle(Platform* p) {
    // The empty function has to wait its turn behind the messages posted earlier, so its return
    // shows that they were taken. The result is ignored because an ended loop leaves nothing to
    // wait for.
    p->window->invokeAndWait([] {});
}

// Waits until the simulated menu's track() has returned, so the command chosen
// in it has been posted to the window, then until the window has handled it.
void settleMenu(Platform* p, SimPopupMenu* menu) {
    // Each pass waits for one turn of the window's thread, which gives track() the chance to
    // return. A null menu skips the loop.
    while (menu && menu->tracking()) {
        // Without this exit, a window loop that has ended while the menu still counts as tracking
        // would keep this loop running forever.
        if (!p->window->invokeAndWait([] {})) return;
    }
    // Needed after the loop as well: the chosen command is posted by the time track() returns, but
    // the window may not have handled it yet.
    settle(p);
}

// Writes one menu item as one line, with the flags last and in a fixed order. A plain ticked item
// with command 12 and text Show becomes: item 12 "Show" checked. An owner-drawn item starts with
// "owner" and also gives its size and its normal and highlighted icon numbers.
std::string describe(const MenuItem& item) {
    if (item.separator) return "separator";
    std::string line = (item.ownerDrawn ? "owner " : "item ") + std::to_string(item.command) + " \"" +
                       toUtf8(item.text) + "\"";
    if (item.ownerDrawn) {
        line += " " + std::to_string(item.width) + "x" + std::to_string(item.height) + " icon=" +
                std::to_string(item.normalIcon) + "/" + std::to_string(item.highlightIcon);
    }
    if (item.checked) line += " checked";
    if (item.isDefault) line += " default";
    if (item.grayed) line += " grayed";
    return line;
}

// Splits at each newline and keeps empty lines: "a\nb" gives two lines, "a\n" gives "a" and an
// empty one, and an empty text gives one empty line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
        lines.push_back(text.substr(start, at - start));
    // What follows the last newline, or the whole text when there is none.
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

void addTrayCommands(CommandRegistry& commands, Platform& platform, SimPopupMenu* menu) {
    Platform* p = &platform;

    commands.add("tray tooltip", [p](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("tray tooltip: expected no arguments");
        bool added = false;
        std::u16string text;
        // Both values are read in one visit to the window's thread, so the text belongs to the
        // same moment as the check that the icon is there.
        if (auto failure = onWindowThread(p, "tray tooltip", [&] {
                added = trayIconAdded();
                text = trayTooltipText();
            }))
            return CommandResult::fail(*failure);
        if (!added) return CommandResult::fail("tray tooltip: the tray icon is not there");
        return CommandResult::ok(splitLines(toUtf8(text)));
    });

    // The icon's callback message, as the notification area sends it.
    auto postToIcon = [p, menu](const std::string& name, std::vector<uint32_t> mouseMessages) {
        // A click elsewhere closes an open menu first.
        if (menu && menu->open()) {
            // The old menu must be gone, and its track() finished, before the new mouse messages
            // are posted; otherwise they would reach the window while the old menu's loop still
            // runs.
            if (auto failure = onWindowThread(p, name, [menu] { menu->dismiss(); })) return CommandResult::fail(*failure);
            settleMenu(p, menu);
        }
        bool clickable = false;
        if (auto failure = onWindowThread(p, name, [&] {
                // The icon must have been added by the program and also be shown by a notification
                // area; with either missing, a click has nothing to land on.
                clickable = trayIconAdded() && p->trayIcon->available();
            }))
            return CommandResult::fail(*failure);
        if (!clickable) return CommandResult::fail(name + ": the tray icon is not in a notification area");
        // Posted in the order given, so a button goes down before it comes up.
        for (uint32_t mouse : mouseMessages)
            p->window->postMessage({trayNotifyMessage(), static_cast<uintptr_t>(kTrayIconNumber), mouse});
        settle(p);
        // What the click opened, in one line.
        bool menuOpen = false, windowShown = false;
        // Looked at after settle(), when the click's effect is there to see. An open menu is
        // reported before a shown window when both hold.
        onWindowThread(p, name, [&] {
            menuOpen = lastTrayMenu().open;
            windowShown = globalState.windowShown != 0;
        });
        return CommandResult::ok(std::vector<std::string>{
            name + ": " + (menuOpen ? "the menu is open" : windowShown ? "the window is shown" : "nothing opened")});
    };

    commands.add("tray click", [postToIcon](const CommandArgs& args) {
        // A click is a press followed by a release of the same button, as two messages.
        if (args.size() == 1 && args[0] == "left") return postToIcon("tray click", {WM_LBUTTONDOWN, WM_LBUTTONUP});
        if (args.size() == 1 && args[0] == "right") return postToIcon("tray click", {WM_RBUTTONDOWN, WM_RBUTTONUP});
        return CommandResult::fail("tray click: expected left or right");
    }, "left|right");

    commands.add("tray hover", [postToIcon](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("tray hover: expected no arguments");
        return postToIcon("tray hover", {WM_MOUSEMOVE});
    });

    commands.add("tray menu", [](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("tray menu: expected no arguments");
        const TrayMenuRecord record = lastTrayMenu();
        // An empty item list stands for no menu so far. A menu that has closed keeps its items in
        // the record, so it can still be listed, with open=0.
        if (record.items.empty()) return CommandResult::fail("tray menu: no tray menu has been shown");
        std::vector<std::string> lines{record.open ? "open=1" : "open=0"};
        for (const MenuItem& item : record.items) lines.push_back(describe(item));
        return CommandResult::ok(std::move(lines));
    });

    commands.add("tray choose", [p, menu](const CommandArgs& args) {
        if (args.size() != 1)
            return CommandResult::fail("tray choose: expected COMMAND, a tray menu command's name or number");
        if (!p->window->exists()) return CommandResult::fail("tray choose: the program has no window");
        // The menu, and so a name's number, depends on the edition, which the
        // window's thread knows once start-up has read the series.
        std::optional<int> command;
        std::string why;
        if (auto failure = onWindowThread(p, "tray choose", [&] {
                // On failure the command stays empty and `why` receives the reason, which goes
                // into the reply below.
                command = trayCommandByNameOrNumber(args[0], globalState.SimpleSeries != 0, why);
            }))
            return CommandResult::fail(*failure);
        if (!command) return CommandResult::fail("tray choose: " + why);
        const auto number = static_cast<uint32_t>(*command);
        const std::string chosen = "tray choose: " + describeTrayCommand(*command) + " chosen";
        if (menu && menu->open()) {
            bool chosen = false;
            // The choice is made on the window's thread, and the menu itself says whether it holds
            // an item with this command number.
            if (auto failure = onWindowThread(p, "tray choose", [&] { chosen = menu->choose(number); }))
                return CommandResult::fail(*failure);
            if (!chosen) return CommandResult::fail("tray choose: the open menu has no item " + args[0]);
            // Waits for the menu to close and for the window to handle the chosen command.
            settleMenu(p, menu);
            return CommandResult::ok(std::vector<std::string>{chosen});
        }
        // No menu open: the command reaches the window as a chosen item's does.
        p->window->postMessage({WM_COMMAND, number, 0});
        settle(p);
        return CommandResult::ok(std::vector<std::string>{chosen});
    }, "COMMAND");

    commands.add("tray dismiss", [p, menu](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("tray dismiss: expected no arguments");
        // A null menu means that the desktop draws its own menus, which this command has no means
        // to close.
        if (!menu) return CommandResult::fail("tray dismiss: the desktop's menus close with the mouse or Escape");
        bool dismissed = false;
        if (auto failure = onWindowThread(p, "tray dismiss", [&] { dismissed = menu->dismiss(); }))
            return CommandResult::fail(*failure);
        // Whether a menu was open is decided by dismiss() itself on the window's thread, so there
        // is no gap between a check and the closing.
        if (!dismissed) return CommandResult::fail("tray dismiss: no menu is open");
        settleMenu(p, menu);
        return CommandResult::ok(std::vector<std::string>{"tray dismiss: the menu is closed"});
    });

    commands.add("about", [p](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("about: expected no arguments, or close");
        bool open = false;
        std::u16string line;
        // The open state and the version line are taken together; the line is reported whether or
        // not the box is open.
        if (auto failure = onWindowThread(p, "about", [&] {
                open = aboutBoxOpen();
                line = versionLine();
            }))
            return CommandResult::fail(*failure);
        return CommandResult::ok({open ? "open=1" : "open=0", "line=" + toUtf8(line)});
    });

    commands.add("about close", [p](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("about close: expected no arguments");
        bool closed = false;
        if (auto failure = onWindowThread(p, "about close", [&] { closed = closeAboutBox(); }))
            return CommandResult::fail(*failure);
        if (!closed) return CommandResult::fail("about close: the about box is not open");
        // Lets the window finish what the closing posted before the reply says that the box is
        // closed.
        settle(p);
        return CommandResult::ok(std::vector<std::string>{"about close: the about box is closed"});
    });
}

}  // namespace nelvo
