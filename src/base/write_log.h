#pragma once
#include <array>
#include <string_view>

#include "base/wide_format.h"

namespace nelvo {

// The diagnostic log: "tamber.log" in the current directory (the program's
// folder once start-up has run). Always on; no levels, no size limit.

// Appends one already formatted message (at most 511 characters are used) as
// "hh:mm:ss<TAB>message<CR><LF>", every line feed of the line written as CR LF and
// the text as UTF-8, then echoes the message and a line feed to the debugger
// output. The file is opened and closed for every line (it may be deleted while
// the program runs) and the line goes out in one append write, so lines of two
// threads never interleave. When the file cannot be opened the line is dropped
// and nothing reaches the debugger output either. Never fails towards the caller.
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

}  // namespace nelvo
