/*
 * Drives the main window as a user would and reports its state. A handler parses its arguments on
 * the calling thread, then runs its work on the window's thread through onWindowThread, which also
 * groups the settings changes of that work into one save. Clicks and slides give back either a
 * refusal or a text on what changed, and outcome() turns these into the reply. Showing and hiding
 * go through the main dialog's own message handling. The mouse and screenshot commands are added
 * to the same registry at the end.
 */
#include "control/ui_commands.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "base/wide_text.h"
#include "config/settings_store.h"
#include "control/command_args.h"
#include "control/command_names.h"
#include "control/command_registry.h"
#include "control/ui_mouse_commands.h"
#include "control/ui_screenshot_command.h"
#include "control/ui_state_report.h"
#include "platform/ports/platform.h"
#include "modes/mode_table.h"
#include "platform/ports/window_host.h"
#include "ui/control_ids.h"
#include "ui/control_input.h"
#include "ui/main_dialog_procedure.h"
#include "ui/main_window_surface.h"
#include "ui/window_model.h"
#include "ui/window_visibility.h"

namespace nelvo {

namespace {

// A slider position: a decimal int, possibly negative (the slider clamps it).
std::optional<int> parsePosition(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be the number: "-5" is taken, while "12x", "+5", " 5", an empty text
    // and a number too large for int are refused.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<int> parseControl(const std::string& text) { return controlByNameOrNumber(text); }

// Runs `fn` on the window's thread; a failure when there is no window or its
// loop has ended.
std::optional<std::string> onWindowThread(Platform* p, const std::string& name,
                                          const std::function<void()>& fn) {
    if (!p->window->exists()) return name + ": there is no window";
    // As a click in the window: what it changes in the settings is one save.
    const auto batched = [&fn] {
        // The batch has to be a named local, so that it lives until fn() has returned and covers
        // the changes made in it.
        SettingsBatch batch;
        fn();
    };
    // The wait also keeps `batched`, and the caller's locals that fn refers to, alive while the
    // window's thread uses them.
    if (!p->window->invokeAndWait(batched)) return name + ": the window's message loop has ended";
    return std::nullopt;
}

// The order matters: after a thread failure the work did not run, so the refusal is empty too and
// would pass for success. `changed` has a meaning only when both are empty.
CommandResult outcome(const std::string& name, const std::optional<std::string>& threadFailure,
                      const InputRefusal& refusal, std::string changed) {
    if (threadFailure) return CommandResult::fail(*threadFailure);
    if (refusal) return CommandResult::fail(name + ": " + *refusal);
    return CommandResult::ok({name + ": " + changed});
}

// What a click changed, read on the window's thread right after it.
std::string afterClick(int control) {
    // Reads the control back after the click, so the reply tells the state that resulted and not
    // the one expected. It must run on the window's thread, as it does inside the click handler.
    const ControlState c = windowModel().control(control);
    std::string what = describeControl(control);
    if (c.kind == ControlKind::CheckBox) return what + (c.checked ? " is now ticked" : " is now cleared");
    if (c.kind == ControlKind::ModeButton) {
        const int mode = windowModel().read(&ControlTable::listSelection, kModeList);
        // Guards the table lookup: a selection outside 0..kModeCount-1 falls through to the plain
        // "clicked" reply.
        if (mode >= 0 && mode < kModeCount)
            return what + " clicked; the mode is " + toUtf8(modeTable[static_cast<size_t>(mode)].name);
    }
    return what + " clicked";
}

// The position is read back from the model because the slider clamps what it is given: asking for
// 500 on a slider that ends at 100 reports 100.
std::string afterSlide(int control) {
    return describeControl(control) + " stands at " +
           std::to_string(windowModel().read(&ControlTable::sliderPos, control));
}

}  // namespace

void addUiCommands(CommandRegistry& commands, Platform& platform) {
    Platform* p = &platform;

    commands.add("ui state", [p](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("ui state: expected no arguments");
        std::vector<std::string> lines;
        bool simple = false;
        // The snapshot and the edition are taken in one visit to the window's thread, so both
        // describe the same moment.
        auto read = [&] {
            lines = uiStateLines(windowModel().snapshot());
            simple = globalState.SimpleSeries != 0;
        };
        if (auto failure = onWindowThread(p, "ui state", read)) return CommandResult::fail(*failure);
        std::string header = std::string("window shown=") + (globalState.windowShown ? "1" : "0");
        // The simple edition lays the window out but never shows it.
        if (simple) header += " (simple edition: never shown)";
        // The header goes in front of the control lines that were already collected.
        lines.insert(lines.begin(), std::move(header));
        return CommandResult::ok(std::move(lines));
    });

    // What the tray's Show and the window's close button do.
    auto sendToDialog = [p](const std::string& name, WindowMessage msg, std::string changed) {
        // sendToMainDialog runs the handling directly on the window's thread, so it is done by the
        // time the reply is built.
        auto failure = onWindowThread(p, name, [msg] { sendToMainDialog(msg); });
        return failure ? CommandResult::fail(*failure) : CommandResult::ok({name + ": " + changed});
    };
    commands.add("ui show", [p](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("ui show: expected no arguments");
        // The series is known on the window's thread once start-up read it.
        std::optional<uint32_t> simpleSeries;
        // The edition check and the show request share one visit. simpleSeries is both result and
        // flag: it gets the series number when the simple edition refuses, and stays empty when
        // the request was sent.
        auto show = [&] {
            if (globalState.SimpleSeries) simpleSeries = globalState.SeriesNumber;
            else sendToMainDialog({WM_COMMAND, kShowCommand, 0});
        };
        if (auto failure = onWindowThread(p, "ui show", show)) return CommandResult::fail(*failure);
        if (simpleSeries)
            return CommandResult::fail("ui show: series " + std::to_string(*simpleSeries) +
                                       " is the simple edition, which has no main window; use the tray menu "
                                       "(tray choose)");
        return CommandResult::ok({"ui show: the window is shown"});
    });
    commands.add("ui hide", [sendToDialog](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("ui hide: expected no arguments");
        // Closing by the system menu hides the window here; ending the program is left to "quit".
        return sendToDialog("ui hide", {WM_SYSCOMMAND, SC_CLOSE, 0}, "the window is hidden");
    });

    commands.add("ui click", [p](const CommandArgs& args) {
        auto control = args.size() == 1 ? parseControl(args[0]) : std::nullopt;
        if (!control) return CommandResult::fail("ui click: expected CONTROL, a control's name or number (help lists them)");
        InputRefusal refusal;
        std::string changed;
        // The click and the reading of its effect happen in one call, so no other message is
        // handled by the window's loop between them. A refused click leaves `changed` empty, and
        // outcome() replies with the refusal.
        auto failure = onWindowThread(p, "ui click", [&] {
            refusal = clickControl(*control);
            if (!refusal) changed = afterClick(*control);
        });
        return outcome("ui click", failure, refusal, changed);
    }, "CONTROL");

    commands.add("ui slide", [p](const CommandArgs& args) {
        auto control = args.size() == 2 ? parseControl(args[0]) : std::nullopt;
        auto position = args.size() == 2 ? parsePosition(args[1]) : std::nullopt;
        // Either part failing gives the same reply, and a wrong number of arguments leaves both
        // empty. The range is not checked here.
        if (!control || !position)
            return CommandResult::fail(
                "ui slide: expected CONTROL POSITION, a slider's name or number and a whole number");
        InputRefusal refusal;
        std::string changed;
        auto failure = onWindowThread(p, "ui slide", [&] {
            refusal = slideControl(*control, *position);
            if (!refusal) changed = afterSlide(*control);
        });
        return outcome("ui slide", failure, refusal, changed);
    }, "CONTROL POSITION");

    // What the paints drew: how many there were, the power-source picture and
    // charging frame of the last one (-1: none), the frame the next one shows.
    commands.add("ui paints", [p](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("ui paints: expected no arguments");
        std::string line;
        // The figures are gathered together on the window's thread, so no paint can come between
        // the count and the frame numbers.
        if (auto failure = onWindowThread(p, "ui paints", [&] {
                const PowerSourceLook look = lastPowerSourceLook();
                line = "paints=" + std::to_string(paintCount()) + " powersource=" + std::to_string(look.base) +
                       " frame=" + std::to_string(look.frame) + " next=" + std::to_string(batteryFrame());
            }))
            return CommandResult::fail(*failure);
        return CommandResult::ok({line});
    });

    // These two groups register themselves and get the platform by reference, as this function
    // did.
    addUiMouseCommands(commands, platform);
    addUiScreenshotCommand(commands, platform);
}

}  // namespace nelvo
