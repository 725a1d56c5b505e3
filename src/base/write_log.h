#pragma once
#include <array>
#include <cstddef>
#include <string_view>

#include "base/wide_format.h"

namespace nelvo {

// The diagnostic log: "tamber.log" in the current directory (the program's
// folder once start-up has run) or, when that cannot be written (an installed,
// read-only program folder), in the user's state folder
// ($XDG_STATE_HOME/nelvo, default ~/.local/state/nelvo). Always on; no levels.
// A log that has reached kLogRotateBytes is renamed "tamber.log.1" (the one
// older file kept) before the next line starts a new one.
inline constexpr std::size_t kLogRotateBytes = 1024 * 1024;

// Appends one already formatted message (at most 511 characters are used) as
// "hh:mm:ss<TAB>message<CR><LF>", every line feed of the line written as CR LF and
// the text as UTF-8, then echoes the message and a line feed to the debugger
// output. The file is opened and closed for every line (it may be deleted while
// the program runs) and the line goes out in one append write, so lines of two
// threads never interleave. When neither place can be opened the line is
// dropped, nothing reaches the debugger output either, and standard error says
// so once per run. Never fails towards the caller.
void writeLogMessage(std::u16string_view message);

// Formats `format` with `args` (see formatWide) into the 511-character message
// buffer and logs it as writeLogMessage does.
template <class... A>
void WriteLog(std::u16string_view format, const A&... args) {
    const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
    writeLogMessage(formatWide(format, list, kFormatBufferChars));
}

// Writes a text to the debugger output only, never to the log file.
void OutputDebugText(std::u16string_view text);

// Where the log takes the time of day and where the debugger output goes. The
// platform layer installs them (setPlatform); until then a line's time is
// 00:00:00 and the debugger output goes nowhere.
struct LogTimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};
struct LogHooks {
    LogTimeOfDay (*timeOfDay)() = nullptr;
    void (*debugOutput)(std::u16string_view text) = nullptr;
};
void setLogHooks(const LogHooks& hooks);

// Lets the next failure to open the log be reported again (tests).
void resetLogFailureReport();

}  // namespace nelvo
