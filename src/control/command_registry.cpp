/*
 * Maps command names of one or more words to handlers, runs a text line against them and turns the
 * outcome into reply lines. Names and input go through the same split and join, so extra spaces or
 * tabs don't affect a match. The longest registered name that begins the line picks the handler,
 * and the remaining words become its arguments. The registry's tables are used under the mutex,
 * but the handler runs after it is released.
 */
#include "control/command_registry.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace nelvo {

CommandResult CommandResult::ok(std::vector<std::string> lines) {
    CommandResult r;
    r.lines = std::move(lines);
    return r;
}

// A set error is what marks failure, so even an empty reason makes the reply end in an error line.
CommandResult CommandResult::fail(std::string why) {
    CommandResult r;
    r.error = std::move(why);
    return r;
}

std::vector<std::string> CommandRegistry::split(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

namespace {
std::string join(const std::vector<std::string>& words, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += words[i];
    }
    return out;
}
}  // namespace

void CommandRegistry::add(std::string name, CommandHandler handler, std::string usage) {
    std::vector<std::string> words = split(name);
    if (words.empty() || !handler) throw std::logic_error("a control command needs a name and a handler");
    std::string key = join(words, words.size());
    std::lock_guard lock(mutex_);
    // Refused rather than replaced: emplace would keep the old handler and silently drop the new
    // one.
    if (commands_.contains(key)) throw std::logic_error("control command '" + key + "' added twice");
    commands_.emplace(key, Entry{std::move(handler), std::move(usage)});
    longestName_ = std::max(longestName_, words.size());
}

CommandResult CommandRegistry::run(std::string_view line) const {
    std::vector<std::string> words = split(line);
    if (words.empty()) return CommandResult::fail("empty command");

    CommandHandler handler;
    size_t nameWords = 0;
    std::vector<std::string> subcommands;
    std::string hint;
    {
        std::lock_guard lock(mutex_);
        hint = unknownHint_;
        // Longest name first: with a longest name of two words, "battery set 50" tries "battery
        // set" and then "battery". An empty registry has longestName_ 0, so the loop is skipped.
        for (size_t n = std::min(longestName_, words.size()); n >= 1 && !handler; --n) {
            auto it = commands_.find(join(words, n));
            if (it != commands_.end()) {
                // Copied, so that the call below needs neither the lock nor the map entry.
                handler = it->second.handler;
                nameWords = n;
            }
        }
        if (!handler) {
            // "battery" alone, or "battery frobnicate": name the choices.
            std::string prefix = words[0] + " ";
            // Sorted keys put the names with this prefix in one stretch and those sharing a next
            // word side by side, so comparing with the last entry is enough to drop repeats. The
            // prefix's trailing space keeps "batteryx" from counting as a "battery" command.
            for (auto it = commands_.lower_bound(prefix);
                 it != commands_.end() && it->first.starts_with(prefix); ++it) {
                std::string next = it->first.substr(prefix.size());
                next = next.substr(0, next.find(' '));
                if (subcommands.empty() || subcommands.back() != next) subcommands.push_back(next);
            }
        }
    }
    if (!handler) {
        if (!subcommands.empty()) {
            std::string why = printable(words[0]) + ": expected one of";
            for (size_t i = 0; i < subcommands.size(); ++i) why += (i ? ", " : " ") + subcommands[i];
            return CommandResult::fail(why);
        }
        return CommandResult::fail("unknown command '" + printable(join(words, words.size())) + "'" + hint);
    }

    CommandArgs args(words.begin() + static_cast<std::ptrdiff_t>(nameWords), words.end());
    try {
        // Anything the handler throws becomes a failed result that starts with the command's name,
        // so the caller has one form of failure to deal with.
        return handler(args);
    } catch (const std::exception& e) {
        return CommandResult::fail(join(words, nameWords) + ": " + e.what());
    } catch (...) {
        return CommandResult::fail(join(words, nameWords) + ": internal failure");
    }
}

std::vector<std::string> CommandRegistry::usages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [name, entry] : commands_)
        out.push_back(entry.usage.empty() ? name : name + " " + entry.usage);
    return out;
}

void CommandRegistry::setUnknownCommandHint(std::string hint) {
    std::lock_guard lock(mutex_);
    unknownHint_ = std::move(hint);
}

void CommandRegistry::addHelpNote(std::string line) {
    std::lock_guard lock(mutex_);
    notes_.push_back(std::move(line));
}

std::vector<std::string> CommandRegistry::help() const {
    // usages() takes the mutex itself, so it has to finish before the lock below is taken.
    std::vector<std::string> out = usages();
    std::lock_guard lock(mutex_);
    out.insert(out.end(), notes_.begin(), notes_.end());
    return out;
}

std::vector<std::string> replyLines(const CommandResult& result) {
    std::vector<std::string> out;
    for (const std::string& line : result.lines) {
        // Each output line may hold several: "a\r\nb" gives "a" and "b", and "a\n" gives "a" and
        // an empty line. An empty string still gives one empty line.
        size_t start = 0;
        while (true) {
            // A lone CR ends a line as well: a client that takes it for one
            // must not find "ok" where the output said "ok\r".
            size_t end = line.find_first_of("\r\n", start);
            std::string part = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Output must never pass for the status line that ends the reply.
            if (part == "ok" || part.starts_with("error:")) part = " " + part;
            out.push_back(std::move(part));
            if (end == std::string::npos) break;
            // CR LF counts as one break, so both characters are skipped together; otherwise an
            // extra empty line would appear between them.
            start = end + (line.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
    }
    if (result.error) {
        std::string why = *result.error;
        // The status must stay on one line, or the rest of the reason would follow as a line of
        // its own.
        for (char& c : why)
            if (c == '\n' || c == '\r') c = ' ';
        out.push_back("error: " + why);
    } else {
        out.push_back("ok");
    }
    return out;
}

std::string printable(std::string_view text, size_t limit) {
    std::string out;
    for (char c : text.substr(0, limit)) {
        unsigned char u = static_cast<unsigned char>(c);
        // Control characters, such as a tab or escape, become '?'. Bytes from 0x80 up pass
        // unchanged, and the limit counts bytes.
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    if (text.size() > limit) out += "...";
    return out;
}

}  // namespace nelvo
