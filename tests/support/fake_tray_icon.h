#pragma once
// The tray icon, recorded, oldest first:
//   add 128 "Nelvo" 49152        (icon number, tooltip, callback message)
//   modify "On battery\n 80%"    (line feeds written as \n)
//   remove
// `areaExists` says whether a notification area exists. message() builds what
// a click would post to the window. With `trace` set, each line also goes
// there, after "tray ", so it is ordered among other calls.
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "platform/ports/call_history.h"
#include "platform/ports/mouse_messages.h"
#include "platform/ports/tray_icon.h"
#include "platform/ports/window_messages.h"

namespace nelvo::test {

class FakeTrayIcon : public TrayIcon {
public:
    bool available() override { return areaExists; }
    bool add(int number, std::u16string_view tip, uint32_t callback) override {
        record("add " + std::to_string(number) + " " + quoted(tip) + " " + std::to_string(callback));
        iconNumber = number;
        callbackMessage = callback;
        tooltip = tip;
        shown = true;
        return areaExists;
    }
    void modifyTooltip(std::u16string_view tip) override {
        record("modify " + quoted(tip));
        if (shown) tooltip = tip;
    }
    void remove() override {
        record("remove");
        shown = false;
    }

    // The callback message a click with `mouseMessage` (WM_LBUTTONDOWN, ...) posts.
    WindowMessage message(uint32_t mouseMessage) const {
        return {callbackMessage, static_cast<uintptr_t>(iconNumber), static_cast<intptr_t>(mouseMessage)};
    }
    std::vector<std::string> lines() const { return calls.lines(); }

    bool areaExists = true;
    bool shown = false;
    int iconNumber = 0;
    uint32_t callbackMessage = 0;
    std::u16string tooltip;
    CallHistory calls;
    CallHistory* trace = nullptr;

private:
    void record(const std::string& line) {
        calls.record(line);
        if (trace) trace->record("tray " + line);
    }
    static std::string quoted(std::u16string_view text) {
        std::string out = "\"";
        for (char c : toUtf8(text)) out += c == '\n' ? std::string("\\n") : std::string(1, c);
        return out + "\"";
    }
};

}  // namespace nelvo::test
