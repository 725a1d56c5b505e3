// nelvo-sim (and nelvoctl, the same program under the installed name): sends
// commands to a running Nelvo's control socket and prints the answers. With arguments, they are one command; without, every line of
// standard input is one (blank lines and lines starting with '#' are skipped).
// Output lines go to standard output, "error: ..." answers to standard error.
// Exit status: 0 when every command answered "ok", 1 when one failed, 2 when
// Nelvo cannot be reached.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/executable_folder.h"
#include "platform/sim/machine_config.h"

namespace {

// The name this client is built under, for its messages.
constexpr const char* kName = NELVO_CONTROL_NAME;

constexpr int kExitOk = 0;
constexpr int kExitCommandFailed = 1;
constexpr int kExitUnreachable = 2;
constexpr int kReplyTimeoutSeconds = 120;
constexpr size_t kMaxReplyLine = 1 << 20;

class Connection {
public:
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Empty on success, else why not.
    std::string open(const std::filesystem::path& path) {
        sockaddr_un addr {};
        if (path.native().size() >= sizeof(addr.sun_path)) return "the socket path is too long";
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return std::strerror(errno);
        timeval timeout {kReplyTimeoutSeconds, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0)
            return std::strerror(errno);
        return {};
    }

    bool send(const std::string& line) {
        std::string data = line + "\n";
        size_t sent = 0;
        while (sent < data.size()) {
            ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // One line of the reply, without its line break; nullopt when the
    // connection ended or no reply came in time.
    std::optional<std::string> readLine() {
        while (true) {
            size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            if (buffer_.size() > kMaxReplyLine) return std::nullopt;
            char chunk[4096];
            ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

// Sends one command and prints its reply. Returns the exit status it earns.
int runCommand(Connection& connection, const std::string& command, const std::filesystem::path& path) {
    if (!connection.send(command)) {
        std::cerr << kName << ": lost the connection to " << path.string() << "\n";
        return kExitUnreachable;
    }
    while (true) {
        std::optional<std::string> line = connection.readLine();
        if (!line) {
            std::cerr << kName << ": no answer from " << path.string() << " (is Nelvo still running?)\n";
            return kExitUnreachable;
        }
        if (*line == "ok") return kExitOk;
        if (line->starts_with("error:")) {
            std::cerr << *line << "\n";
            return kExitCommandFailed;
        }
        std::cout << *line << "\n";
    }
}

// "reset" while Nelvo is not running: the kept state goes, so the next start
// finds machine.ini's power-on state.
int resetOffline(const std::filesystem::path& folder) {
    const std::filesystem::path state = folder.empty() ? nelvo::machineStatePath(nelvo::MachineConfig{}, {})
                                                       : nelvo::machineStatePathFor(folder);
    std::error_code error;
    if (state.empty() || !std::filesystem::remove(state, error)) {
        if (error) {
            std::cerr << "error: reset: cannot remove " << state.string() << ": " << error.message() << "\n";
            return kExitCommandFailed;
        }
        std::cout << "reset: nothing kept; the next start powers the machine on from machine.ini\n";
        return kExitOk;
    }
    std::cout << "reset: removed " << state.string() << "; the next start powers the machine on afresh\n";
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> commands;
    bool fromArguments = argc > 1;
    if (fromArguments) {
        std::string command;
        for (int i = 1; i < argc; ++i) {
            std::string arg = argv[i];
            // A line break would smuggle a second command into the first.
            if (arg.find_first_of("\r\n") != std::string::npos) {
                std::cerr << kName << ": an argument holds a line break\n";
                return kExitCommandFailed;
            }
            if (i > 1) command += ' ';
            command += arg;
        }
        commands.push_back(command);
    }

    // The machine.ini beside this program names the socket, as it does for Nelvo.
    std::filesystem::path folder = nelvo::ExecutableFolder().folder();
    std::filesystem::path path = folder.empty()
        ? nelvo::controlSocketPath(nelvo::MachineConfig{}, {})
        : nelvo::controlSocketPathFor(folder);
    if (path.empty()) {
        std::cerr << kName << ": cannot find the control socket: no safe runtime folder\n";
        return kExitUnreachable;
    }
    Connection connection;
    if (std::string why = connection.open(path); !why.empty()) {
        // Without a running Nelvo, "reset" powers the machine on afresh by
        // removing what it kept.
        if (fromArguments && commands.front() == "reset") return resetOffline(folder);
        std::cerr << kName << ": cannot connect to " << path.string() << ": " << why
                  << "; is Nelvo running?\n";
        return kExitUnreachable;
    }

    int status = kExitOk;
    auto run = [&](const std::string& command) {
        int result = runCommand(connection, command, path);
        status = std::max(status, result);
        return result != kExitUnreachable;
    };
    if (fromArguments) {
        run(commands.front());
    } else {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#') continue;
            if (!run(line)) break;
        }
    }
    std::cout.flush();
    return status;
}
