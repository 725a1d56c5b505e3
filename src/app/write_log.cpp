#include "app/write_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/wide_text.h"
#include "platform/ports/clock.h"
#include "platform/ports/debug_output.h"
#include "platform/ports/platform.h"

namespace nelvo {

namespace {

constexpr const char* kLogFileName = "tamber.log";

// Builds the whole line as the log's text mode writes it: each LF as CR LF.
std::string logLine(const LocalTime& time, std::u16string_view message) {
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

int openLog() {
    int fd;
    do {
        fd = ::open(kLogFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// One write(2) puts the whole line at the end of the file; only a rare short
// write (a full disk, a signal) needs the rest sent after it.
void writeAll(int fd, const std::string& line) {
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the failure stays silent, as every log failure does
        done += static_cast<size_t>(n);
    }
}

}  // namespace

void writeLogMessage(std::u16string_view message) {
    message = message.substr(0, kFormatBufferChars);
    Clock* clock = platform().clock;
    const LocalTime time = clock ? clock->localTime() : LocalTime{};

    const int fd = openLog();
    if (fd < 0) return;  // no file, no debugger output either
    writeAll(fd, logLine(time, message));
    OutputDebugText(message);
    OutputDebugText(u"\n");
    ::close(fd);
}

void OutputDebugText(std::u16string_view text) {
    if (DebugOutput* out = platform().debugOutput) out->write(text);
}

}  // namespace nelvo
