#include "base/write_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "base/file_io.h"
#include "base/user_folders.h"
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

// Taken for the whole of one line: the size check, the rename of a full log
// and the write are one step, so two threads cannot both rotate (the second
// would rename the fresh log over the old one).
std::mutex logMutex;
// Whether "the log cannot be written anywhere" has been said on standard error.
bool failureReported = false;

// Only a regular file: a FIFO put in the log's place would block every
// thread that logs until something reads it.
int openAppend(const std::string& path) { return openRegularForAppend(path, 0644); }

// The log at `path`, opened for appending; a log that has reached
// kLogRotateBytes becomes "<path>.1" (replacing the older one) first and a
// new one is started. -1 with `error` set when it cannot be opened.
int openLogAt(const std::string& path, int& error) {
    int fd = openAppend(path);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(kLogRotateBytes)) {
        const std::string old = path + ".1";
        // When the rename or the new file fails, the line still goes to the
        // file already open: a line is worth more than the cap.
        if (::rename(path.c_str(), old.c_str()) == 0) {
            if (int fresh = openAppend(path); fresh >= 0) {
                ::close(fd);
                fd = fresh;
            }
        }
    }
    return fd;
}

std::string currentFolder() {
    std::error_code ignored;
    return std::filesystem::current_path(ignored).string();
}

// The program folder's log, else the user's state folder's; once per run,
// standard error says when neither can be written.
int openLog() {
    int folderError = 0;
    int fd = openLogAt(kLogFileName, folderError);
    if (fd >= 0) return fd;

    const std::filesystem::path state = userStateFolder();
    int stateError = ENOENT;
    if (!state.empty() && makeUserFolder(state, &stateError)) fd = openLogAt((state / kLogFileName).string(), stateError);
    if (fd >= 0) return fd;

    if (!failureReported) {
        failureReported = true;
        const std::string stateLog = state.empty() ? "the user's state folder (no home folder)"
                                                   : (state / kLogFileName).string();
        std::fprintf(stderr, "Nelvo: cannot write the diagnostic log: %s in %s: %s; %s: %s\n", kLogFileName,
                     currentFolder().c_str(), errnoText(folderError).c_str(), stateLog.c_str(),
                     errnoText(stateError).c_str());
    }
    return -1;
}

}  // namespace

void writeLogMessage(std::u16string_view message) {
    message = message.substr(0, kFormatBufferChars);
    const LogTimeOfDay time = hooks.timeOfDay ? hooks.timeOfDay() : LogTimeOfDay{};

    std::lock_guard lock(logMutex);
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

void resetLogFailureReport() {
    std::lock_guard lock(logMutex);
    failureReported = false;
}

}  // namespace nelvo
