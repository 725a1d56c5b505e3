#include "control/ui_commands.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "base/global_state.h"
#include "config/settings_store.h"
#include "control/command_args.h"
#include "control/command_registry.h"
#include "control/ui_state_report.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "ui/control_input.h"
#include "ui/main_dialog_procedure.h"
#include "ui/window_model.h"
#include "ui/window_visibility.h"

namespace nelvo {

namespace {

// A slider position: a decimal int, possibly negative (the slider clamps it).
std::optional<int> parsePosition(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<int> parseControl(const std::string& text) {
    auto n = parseCommandNumber(text, 0xFFFF);
    if (!n) return std::nullopt;
    return static_cast<int>(*n);
}

// Runs `fn` on the window's thread; a failure when there is no window or its
// loop has ended.
std::optional<std::string> onWindowThread(Platform* p, const std::string& name,
                                          const std::function<void()>& fn) {
    if (!p->window) return name + ": there is no window";
    // As a click in the window: what it changes in the settings is one save.
    const auto batched = [&fn] {
        SettingsBatch batch;
        fn();
    };
    if (!p->window->invokeAndWait(batched)) return name + ": the window's message loop has ended";
    return std::nullopt;
}

CommandResult outcome(const std::string& name, const std::optional<std::string>& threadFailure,
                      const InputRefusal& refusal) {
    if (threadFailure) return CommandResult::fail(*threadFailure);
    if (refusal) return CommandResult::fail(name + ": " + *refusal);
    return CommandResult::ok();
}

}  // namespace

void addUiCommands(CommandRegistry& commands, Platform& platform) {
    Platform* p = &platform;

    commands.add("ui state", [p](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("ui state: expected no arguments");
        std::vector<std::string> lines;
        if (auto failure = onWindowThread(p, "ui state", [&] { lines = uiStateLines(windowModel().snapshot()); }))
            return CommandResult::fail(*failure);
        lines.insert(lines.begin(), std::string("window shown=") + (globalState.windowShown ? "1" : "0"));
        return CommandResult::ok(std::move(lines));
    });

    // What the tray's Show and the window's close button do.
    auto sendToDialog = [p](const std::string& name, WindowMessage msg) {
        auto failure = onWindowThread(p, name, [msg] { sendToMainDialog(msg); });
        return failure ? CommandResult::fail(*failure) : CommandResult::ok();
    };
    commands.add("ui show", [sendToDialog](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("ui show: expected no arguments");
        return sendToDialog("ui show", {WM_COMMAND, kShowCommand, 0});
    });
    commands.add("ui hide", [sendToDialog](const CommandArgs& args) {
        if (!args.empty()) return CommandResult::fail("ui hide: expected no arguments");
        return sendToDialog("ui hide", {WM_SYSCOMMAND, SC_CLOSE, 0});
    });

    commands.add("ui click", [p](const CommandArgs& args) {
        auto control = args.size() == 1 ? parseControl(args[0]) : std::nullopt;
        if (!control) return CommandResult::fail("ui click: expected CONTROL, a control number");
        InputRefusal refusal;
        auto failure = onWindowThread(p, "ui click", [&] { refusal = clickControl(*control); });
        return outcome("ui click", failure, refusal);
    }, "CONTROL");

    commands.add("ui slide", [p](const CommandArgs& args) {
        auto control = args.size() == 2 ? parseControl(args[0]) : std::nullopt;
        auto position = args.size() == 2 ? parsePosition(args[1]) : std::nullopt;
        if (!control || !position)
            return CommandResult::fail("ui slide: expected CONTROL POSITION, a control number and a whole number");
        InputRefusal refusal;
        auto failure = onWindowThread(p, "ui slide", [&] { refusal = slideControl(*control, *position); });
        return outcome("ui slide", failure, refusal);
    }, "CONTROL POSITION");
}

}  // namespace nelvo
