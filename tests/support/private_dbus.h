#pragma once
// A message bus of the test's own: a dbus-daemon on a socket in a temporary
// folder, with python-dbusmock services on it. While it lives, both the
// system and the session bus addresses of this process name it, so the
// "system" clients under test reach the mocks; the mocks go, then the bus,
// and the addresses are restored when the object goes.
#include <sys/types.h>

#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace nelvo::test {

class PrivateDbus {
public:
    // Why the bus or the mocks cannot run here (a missing tool); empty when they can.
    static std::string missing();

    PrivateDbus();
    ~PrivateDbus();
    PrivateDbus(const PrivateDbus&) = delete;
    PrivateDbus& operator=(const PrivateDbus&) = delete;

    // False, with failure() saying why, when the daemon did not start.
    bool running() const { return daemon_ > 0 && !address_.empty(); }
    const std::string& address() const { return address_; }
    const std::string& failure() const { return failure_; }

    // Starts `/usr/bin/python3 -m dbusmock --system -l <log> <arguments>` (a
    // template: {"--template", "logind"}) and waits until `busName` is on the
    // bus. `logName` names its call log for callLog().
    bool startMock(const std::string& logName, const std::string& busName, const std::vector<std::string>& arguments);
    // A process that owns `busName` and never answers a call to it (a
    // stalled service): every call waits for its caller's time limit.
    bool startSilentOwner(const std::string& busName);
    // The mock's call log: one line per method call, "<time> <Method> <arguments>".
    std::string callLog(const std::string& logName) const;

    // Runs `gdbus call` on the bus; its output (a GVariant text), or failure() set and false.
    bool call(const std::string& service, const std::string& path, const std::string& method,
              const std::vector<std::string>& arguments, std::string* output = nullptr);
    // Sends a signal from a new connection (`destination` empty: to every listener).
    bool emit(const std::string& path, const std::string& signal, const std::vector<std::string>& arguments,
              const std::string& destination = {});
    bool hasOwner(const std::string& name);

private:
    pid_t spawn(const std::vector<std::string>& argv, int outFd);
    bool run(const std::vector<std::string>& argv, std::string* output);
    void stop(pid_t pid);

    TempFolder folder_{"dbus"};
    std::string address_;
    std::string failure_;
    pid_t daemon_ = -1;
    std::vector<pid_t> mocks_;
    std::vector<std::pair<std::string, std::string>> savedEnvironment_;  // name, value ("\0" for unset)
};

// Polls `condition` until it holds or `timeout` passes; its last answer.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        struct timespec pause = {0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace nelvo::test
