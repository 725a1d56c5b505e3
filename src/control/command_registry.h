#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelvo {

// What a control command answers: output lines, then success or a reason.
struct CommandResult {
    std::vector<std::string> lines;
    std::optional<std::string> error;  // set: the command failed for this reason

    static CommandResult ok(std::vector<std::string> lines = {});
    static CommandResult fail(std::string why);
};

// The words after the command's name.
using CommandArgs = std::vector<std::string>;
using CommandHandler = std::function<CommandResult(const CommandArgs& args)>;

// The control commands by name. A name is one or more words ("ec write"); a
// command line runs the command whose name matches the most leading words,
// so "ec writes" and "ec write 5 1" reach different commands. Thread-safe:
// commands may be added while others run.
class CommandRegistry {
public:
    // `name` is one or more words separated by single spaces; `usage` is
    // shown by "help" (e.g. "REG VALUE [byte|word]"). A name registered twice
    // is a programming error and throws std::logic_error.
    void add(std::string name, CommandHandler handler, std::string usage = {});

    // Runs one command line. An exception from a handler becomes a failure.
    CommandResult run(std::string_view line) const;

    // "name usage" of every command, sorted.
    std::vector<std::string> usages() const;

    // What an unknown command's error adds after its name (where the known
    // ones are, why some are missing).
    void setUnknownCommandHint(std::string hint);

    // A line "help" shows after the commands (the names it accepts, ...).
    void addHelpNote(std::string line);
    // What "help" shows: the usages, then the notes in the order added.
    std::vector<std::string> help() const;

    // Splits a command line into words at spaces and tabs.
    static std::vector<std::string> split(std::string_view line);

private:
    struct Entry {
        CommandHandler handler;
        std::string usage;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Entry> commands_;
    std::vector<std::string> notes_;
    std::string unknownHint_;
    size_t longestName_ = 1;  // in words
};

// The reply lines a control connection sends for `result`: the output lines
// (a line break inside one starts a new line; a line that would read as a
// status line, "ok" or "error:...", gets a leading space) and then "ok" or
// "error: <why>".
std::vector<std::string> replyLines(const CommandResult& result);

// `text` with control characters replaced by '?', at most `limit` bytes:
// safe to echo back to a terminal.
std::string printable(std::string_view text, size_t limit = 80);

}  // namespace nelvo
