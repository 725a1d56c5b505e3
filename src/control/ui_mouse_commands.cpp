/*
 * Registers the mouse and keyboard commands of the control channel, which work the main window
 * from text requests. Each handler checks its arguments on the calling thread, then hands a lambda
 * to onWindowThread, where the window model is read and the mouse or key routine is run. The
 * results come back through captured locals, and the reply is built from them afterwards. Press,
 * drag and release share the window's own pressed-control state: a press must come first, drags
 * may follow, and a release ends it. Hover works with or without a held button.
 */
#include "control/ui_mouse_commands.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>

#include "control/command_args.h"
#include "control/command_names.h"
#include "control/command_registry.h"
#include "platform/ports/key_messages.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "ui/main_dialog_procedure.h"
#include "ui/slider_thumb.h"
#include "ui/window_model.h"
#include "ui/window_mouse.h"
#include "ui/window_pictures.h"

namespace nelvo {

namespace {

// Takes the whole text or nothing: "-5" gives -5, while "12a" stops at the "a" and fails, as do an
// empty text, a leading "+" or blank, and a number too large for int.
std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Runs `fn` on the window's thread; the reason when it cannot.
std::optional<std::string> onWindowThread(Platform* p, const std::string& name, const std::function<void()>& fn) {
    // Two separate failures: no window at the time of the call, or a window whose loop no longer
    // takes the function. In either case the caller must report the reason and not use what `fn`
    // would have filled in.
    if (!p->window->exists()) return name + ": there is no window";
    if (!p->window->invokeAndWait(fn)) return name + ": the window's message loop has ended";
    return std::nullopt;
}

// Where the mouse goes to reach `control`: the middle of its rectangle (of
// a slider's thumb), or the reason it cannot.
struct Aim {
    int x = 0;
    int y = 0;
    // When this is set, x and y are still 0 and are not a point to move to, so callers test it
    // first.
    std::optional<std::string> refusal;
};

// Called from inside the window-thread lambdas, so the state it reads and the mouse call that
// follows belong to one visit to that thread. Hover passes needsEnabled as false because the
// pointer can rest on a disabled control; press passes true.
Aim aimAt(int control, bool needsEnabled) {
    const ControlState c = windowModel().control(control);
    Aim aim;
    // An id of 0 marks a number the model has no control for; the other fields mean nothing then,
    // so this test comes before the kind is named.
    if (c.id == 0) {
        aim.refusal = "control " + std::to_string(control) + " is not a control of the main window";
        return aim;
    }
    const std::string name = "control " + std::to_string(control) + " (" + std::string(controlKindName(c.kind)) + ")";
    if (!c.windowVisible) {
        aim.refusal = name + " is a hidden window: the mouse cannot reach it";
        return aim;
    }
    if (needsEnabled && !c.windowEnabled) {
        aim.refusal = name + " is disabled";
        return aim;
    }
    // A slider is gripped by its thumb, so the point is worked out afresh from the slider's
    // present state and picture; the middle of the whole track could miss the thumb.
    ControlRect r = c.kind == ControlKind::Slider ? sliderThumbRect(c, windowPictures().slider) : c.rect;
    // Whole-number halves: x 10 with width 25 gives 10 + 12 = 22, which is still inside the
    // rectangle.
    aim.x = r.x + r.width / 2;
    aim.y = r.y + r.height / 2;
    return aim;
}

std::string pointText(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// What lies under the pointer, for the replies.
std::string underPointer(int x, int y) {
    const std::optional<int> over = controlAt(x, y);
    return "at " + pointText(x, y) + (over ? " over control " + std::to_string(*over) : " over the background");
}

// A key by name: a letter or digit, a few named keys, or a virtual-key
// number. Its code as the key-down message carries it.
std::optional<unsigned> keyCode(std::string key) {
    // Names are matched in lower case, so "PageUp" and "pageup" are the same key. The unsigned
    // char parameter matters, since std::tolower is undefined for negative values.
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    // Single characters are settled first, so "8" is the digit key 0x38 and not key code 8, and
    // "f" is the letter and not a function key. Letters go out in upper case: "a" gives 0x41.
    if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0])))
        return static_cast<unsigned>(std::toupper(static_cast<unsigned char>(lower[0])));
    static const std::pair<const char*, unsigned> kNamed[] = {
        {"backspace", 0x08}, {"tab", 0x09},   {"return", 0x0D}, {"enter", 0x0D},  {"escape", 0x1B},
        {"esc", 0x1B},       {"space", 0x20}, {"pageup", 0x21}, {"pagedown", 0x22}, {"end", 0x23},
        {"home", 0x24},      {"left", 0x25},  {"up", 0x26},     {"right", 0x27},  {"down", 0x28},
        {"delete", 0x2E},
    };
    for (const auto& [name, code] : kNamed) {
        if (lower == name) return code;
    }
    // F1 to F12 follow each other from 0x70, so "f5" gives 0x70 + 4 = 0x74. A number outside 1..12
    // is not taken here and falls through to the key-code reading below.
    if (lower.size() >= 2 && lower[0] == 'f') {
        if (auto n = parseInt(lower.substr(1)); n && *n >= 1 && *n <= 12) return 0x70u + static_cast<unsigned>(*n - 1);
    }
    // Last resort, a numeric key code with 0xFF passed as the limit. It reads the text as typed,
    // not the lower-case copy.
    if (auto n = parseCommandNumber(key, 0xFF)) return static_cast<unsigned>(*n);
    return std::nullopt;
}

}  // namespace

// The handlers keep a plain pointer to the platform, so it must outlive the registry's use of
// these commands.
void addUiMouseCommands(CommandRegistry& commands, Platform& platform) {
    Platform* p = &platform;

    commands.add("ui hover", [p](const CommandArgs& args) {
        auto control = args.size() == 1 ? controlByNameOrNumber(args[0]) : std::nullopt;
        if (!control)
            return CommandResult::fail("ui hover: expected CONTROL, a control's name or number (help lists them)");
        Aim aim;
        std::string where;
        // The lambda writes to this handler's locals by reference, which works only because the
        // call waits for it. The replies are chosen in order: first whether it ran at all, then
        // whether the control could be reached.
        auto failure = onWindowThread(p, "ui hover", [&] {
            aim = aimAt(static_cast<int>(*control), false);
            if (aim.refusal) return;
            // The last argument tells the move whether the left button is down. Taking it from
            // pressedControl makes a hover during a press act as a drag to that control.
            mouseMove(aim.x, aim.y, pressedControl().has_value());
            where = underPointer(aim.x, aim.y);
        });
        if (failure) return CommandResult::fail(*failure);
        if (aim.refusal) return CommandResult::fail("ui hover: " + *aim.refusal);
        return CommandResult::ok({"pointer " + where});
    }, "CONTROL");

    commands.add("ui leave", [p](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("ui leave: expected no arguments");
        auto failure = onWindowThread(p, "ui leave", [] { mouseLeave(); });
        return failure ? CommandResult::fail(*failure) : CommandResult::ok();
    });

    commands.add("ui press", [p](const CommandArgs& args) {
        auto control = args.size() == 1 ? controlByNameOrNumber(args[0]) : std::nullopt;
        if (!control)
            return CommandResult::fail("ui press: expected CONTROL, a control's name or number (help lists them)");
        Aim aim;
        std::optional<std::string> busy;
        auto failure = onWindowThread(p, "ui press", [&] {
            // Tested in the same visit to the window's thread as the press itself, so no other
            // window message can start a press in between. A second press is refused without
            // moving the pointer.
            if (auto held = pressedControl()) {
                busy = "the left button already holds control " + std::to_string(*held) + " (ui release first)";
                return;
            }
            aim = aimAt(static_cast<int>(*control), true);
            if (aim.refusal) return;
            // The pointer moves to the control before the button goes down, as it does with a real
            // mouse, so the window handles the move first and the press finds the pointer already
            // there.
            mouseMove(aim.x, aim.y, false);
            mousePress(aim.x, aim.y);
        });
        if (failure) return CommandResult::fail(*failure);
        if (busy) return CommandResult::fail("ui press: " + *busy);
        if (aim.refusal) return CommandResult::fail("ui press: " + *aim.refusal);
        return CommandResult::ok({"pressed at " + pointText(aim.x, aim.y)});
    }, "CONTROL");

    commands.add("ui release", [p](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("ui release: expected no arguments");
        bool held = false;
        MousePoint at;
        // The release happens at the last pointer position, not at the pressed control: after a
        // press and "ui drag 300 40" it is released at 300 40. Both values are read before
        // mouseRelease runs, because the reply needs the state from before it.
        auto failure = onWindowThread(p, "ui release", [&] {
            held = pressedControl().has_value();
            at = lastMousePoint();
            if (held) mouseRelease(at.x, at.y);
        });
        if (failure) return CommandResult::fail(*failure);
        if (!held) return CommandResult::fail("ui release: no control is pressed (ui press CONTROL first)");
        return CommandResult::ok({"released at " + pointText(at.x, at.y)});
    });

    commands.add("ui drag", [p](const CommandArgs& args) {
        // Both numbers may be negative, and the point is not checked against the window's size, so
        // a drag can go beyond its edges.
        auto x = args.size() == 2 ? parseInt(args[0]) : std::nullopt;
        auto y = args.size() == 2 ? parseInt(args[1]) : std::nullopt;
        if (!x || !y) return CommandResult::fail("ui drag: expected X Y, a point in the window's client coordinates");
        std::string where;
        bool held = false;
        auto failure = onWindowThread(p, "ui drag", [&] {
            held = pressedControl().has_value();
            // Without a held control nothing is moved, so a refused drag leaves the pointer where
            // it was.
            if (!held) return;
            mouseMove(*x, *y, true);
            where = underPointer(*x, *y);
        });
        if (failure) return CommandResult::fail(*failure);
        if (!held) return CommandResult::fail("ui drag: no control is pressed (ui press CONTROL first)");
        return CommandResult::ok({"pointer " + where});
    }, "X Y");

    commands.add("ui key", [p](const CommandArgs& args) {
        std::string name = args.size() == 1 ? args[0] : std::string();
        // The prefix counts only when something follows it, hence more than 6 characters.
        // "Shift+Tab" is cut to "Tab" before the lookup, in any mix of cases, and Shift travels as
        // a flag in the message.
        const bool shift = name.size() > 6 && std::equal(name.begin(), name.begin() + 6, "shift+",
                                                          [](char a, char b) { return std::tolower(a) == b; });
        if (shift) name.erase(0, 6);
        auto code = args.size() == 1 ? keyCode(name) : std::nullopt;
        if (!code)
            return CommandResult::fail(
                "ui key: expected KEY: a letter or digit, Return, Escape, Space, Tab, an arrow, Home, End, "
                "PageUp, PageDown, Delete, Backspace, F1 to F12, or a key code; Shift+KEY holds Shift");
        bool swallowed = false;
        auto failure = onWindowThread(p, "ui key", [&] {
            WindowProcedure* dialog = mainDialogProcedure();
            const WindowMessage key{WM_KEYDOWN, *code, shift ? kKeyShiftHeld : 0};
            // As the window's message loop hands a key over: pre-translation first.
            swallowed = dialog && dialog->preTranslateMessage(key);
            // A key swallowed by pre-translation must not reach windowProc as well, or it would be
            // acted on twice.
            if (dialog && !swallowed) dialog->windowProc(key);
        });
        if (failure) return CommandResult::fail(*failure);
        return CommandResult::ok({swallowed ? "key swallowed" : "key handled"});
    }, "[Shift+]KEY");
}

}  // namespace nelvo
