#include "base/write_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/file_io.h"
#include "base/wide_text.h"

namespace nelvo {

namespace {

constexpr const char* kLogFileName = "tamber.log";

// Set once before the threads start, read by every thread afterwards.
LogHooks hooks;

// Builds the whole line as the log's text mode writes it: each LF as CR LF.
std::string logLine(const LogTimeOfDay& time, std::u16string_view message) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d\t", time.hour, time.minute, time.second);
    const std::string text = std::string(stamp) + toUtf8(message) + "\n";
    std::string line;
    line.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') line.push_back('\r');
        line.push_back(c);
    }
    return line;
}

// Only a regular file: a FIFO put in the log's place would block every
// thread that logs until something reads it.
int openLog() { return openRegularForAppend(kLogFileName, 0644); }

}  // namespace

void writeLogMessage(std::u16string_view message) {
    message = message.substr(0, kFormatBufferChars);
    const LogTimeOfDay time = hooks.timeOfDay ? hooks.timeOfDay() : LogTimeOfDay{};

    const int fd = openLog();
    if (fd < 0) return;  // no file, no debugger output either
    // One write(2) puts the whole line at the end of the file; only a rare
    // short write (a full disk, a signal) needs the rest sent after it. A
    // failure stays silent, as every log failure does.
    writeAll(fd, logLine(time, message));
    OutputDebugText(message);
    OutputDebugText(u"\n");
    ::close(fd);
}

void OutputDebugText(std::u16string_view text) {
    if (hooks.debugOutput) hooks.debugOutput(text);
}

void setLogHooks(const LogHooks& newHooks) { hooks = newHooks; }

}  // namespace nelvo
