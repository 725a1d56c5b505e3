/*
 * Turns machine.ini texts into a MachineConfig and derives from it where the control socket and
 * the state file lie. A text is checked for NUL bytes, split into entries by parseSimpleIni, and
 * each entry is applied over the values already in the config, which is what lets several files be
 * layered. Problems go to a report stream and never stop the load. The program folder's own file
 * is read first on its own, because it decides which further files join the list; the whole list
 * is then read in order.
 */
#include "platform/sim/machine_config.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/runtime_dir.h"
#include "base/user_folders.h"
#include "base/simple_ini.h"

namespace nelvo {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Decimal, or hexadecimal with a 0x prefix; the whole text must be the number.
std::optional<uint64_t> parseUnsigned(std::string_view text) {
    // Without the prefix the base is 10 even after a leading zero, so "010" is ten. A bare "0x" is
    // too short for the prefix test, is parsed as decimal, stops at the x and is refused.
    // std::from_chars takes no sign or leading blank for an unsigned value, so "-1" and " 1" fail
    // too.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<bool> parseBool(std::string_view text) {
    std::string t = lower(text);
    if (t == "1" || t == "yes" || t == "true" || t == "on") return true;
    if (t == "0" || t == "no" || t == "false" || t == "off") return false;
    return std::nullopt;
}

// Applies one entry; returns a description of what is wrong, or empty.
class ConfigReader {
public:
    explicit ConfigReader(MachineConfig& config) : c_(config) {}

    // Each branch stores its value only after the check has passed, so a refused entry leaves the
    // field as the defaults or an earlier file set it. An unknown section or key falls through to
    // the empty string at the end and counts as no problem.
    std::string apply(const IniEntry& e) {
        const std::string& s = e.section;
        const std::string& k = e.key;
        const std::string& v = e.value;
        if (s == "platform") {
            if (k == "backend") {
                std::string b = lower(v);
                if (b == "sim") c_.backend = Backend::Sim;
                else if (b == "host") c_.backend = Backend::Host;
                else return "backend must be sim or host";
            } else if (k == "clock_rate") {
                double rate = 0;
                auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), rate);
                // std::from_chars also accepts "inf" and "nan"; a NaN would slip past both range
                // comparisons, so isfinite has to refuse it.
                if (v.empty() || ec != std::errc{} || end != v.data() + v.size() ||
                    !std::isfinite(rate) || rate <= 0 || rate > 1e6)
                    return "clock_rate must be a number above 0";
                c_.clockRate = rate;
            } else if (k == "socket") {
                c_.socket = v;
            } else if (k == "tray") {
                std::string t = lower(v);
                if (t == "auto") c_.tray = TrayChoice::Auto;
                else if (t == "qt") c_.tray = TrayChoice::Qt;
                else if (t == "sim") c_.tray = TrayChoice::Sim;
                else if (t == "none") c_.tray = TrayChoice::None;
                else return "tray must be auto, qt, sim or none";
            } else if (k == "overrides") {
                return overrides(v);
            }
        } else if (s == "machine") {
            if (k == "series") return number(v, c_.series);
            if (k == "os_major") return number(v, c_.osMajor);
            if (k == "os_minor") return number(v, c_.osMinor);
            if (k == "wow64") return flag(v, c_.wow64);
            if (k == "lang_id") return number(v, c_.langId);
            if (k == "lcid") return number(v, c_.lcid);
            if (k == "cpu_level_count") return number(v, c_.cpuLevelCount, 1, 255);
            if (k == "processors") return number(v, c_.processors, 1, 4096);
            if (k == "driver_device") {
                if (v.empty()) return "driver_device must name a path";
                c_.driverDevice = v;
            }
        } else if (s == "battery") {
            BatteryConfig& b = c_.battery;
            if (k == "present") return flag(v, b.present);
            if (k == "charging") return flag(v, b.charging);
            if (k == "design_capacity") return number(v, b.designCapacity);
            if (k == "full_capacity") return number(v, b.fullCapacity);
            if (k == "ac") {
                std::string a = lower(v);
                if (a == "online") b.ac = AcLine::Online;
                else if (a == "offline") b.ac = AcLine::Offline;
                else if (a == "unknown") b.ac = AcLine::Unknown;
                else return "ac must be online, offline or unknown";
            } else if (k == "percent") {
                // "unknown" clears the optional, which differs from leaving the key out: without
                // the key the percent stays at 80 or at what an earlier file set.
                if (lower(v) == "unknown") {
                    b.percent.reset();
                    return {};
                }
                // number() needs a plain int to write to; the optional is set from it only when
                // the text was accepted.
                int percent = 0;
                std::string why = number(v, percent, 0, 100);
                if (why.empty()) b.percent = percent;
                return why;
            } else if (k == "lifetime") {
                if (lower(v) == "unknown") {
                    b.lifetime.reset();
                    return {};
                }
                uint32_t seconds = 0;
                std::string why = number(v, seconds, 0, 0xFFFFFFFEu);
                if (why.empty()) b.lifetime = seconds;
                return why;
            }
        } else if (s == "ec") {
            // Here the key is data as well: "0x402=192" stores 192 under register 1026. Decimal
            // and hexadecimal spellings of one register meet in the same map slot, so the later
            // entry wins, across files too.
            auto reg = parseUnsigned(k);
            if (!reg || *reg > 0xFFFF) return "an EC register must be 0..65535";
            auto value = parseUnsigned(v);
            if (!value || *value > 0xFFFF) return "an EC register value must be 0..65535";
            c_.ecRegisters[static_cast<uint32_t>(*reg)] = static_cast<uint32_t>(*value);
        }
        return {};
    }

private:
    template <typename T>
    std::string number(const std::string& v, T& out, int64_t min = 0,
                       int64_t max = static_cast<int64_t>(std::numeric_limits<T>::max())) {
        auto value = parseUnsigned(v);
        // Values from 2^63 up turn negative in the signed cast and fail the lower bound, as min is
        // never below 0 in the calls here. The upper bound is compared unsigned and defaults to
        // the largest value of T, so the narrowing cast below loses nothing: for the 16-bit
        // lang_id, 65535 passes and 65536 is refused.
        if (!value || static_cast<int64_t>(*value) < min || *value > static_cast<uint64_t>(max)) {
            std::ostringstream why;
            why << "must be a number " << min << ".." << max;
            return why.str();
        }
        out = static_cast<T>(*value);
        return {};
    }

    // "system,user", either alone, or "none"; commas or spaces between.
    std::string overrides(const std::string& v) {
        bool system = false;
        bool user = false;
        std::string word;
        for (size_t i = 0; i <= v.size(); ++i) {
            // A comma is imagined after the last character so that the final word is closed inside
            // the loop too: "system,user" has 11 characters, and "user" is handled at i = 11.
            const char c = i < v.size() ? v[i] : ',';
            if (c != ',' && c != ' ' && c != '\t') {
                word += c;
                continue;
            }
            const std::string w = lower(word);
            word.clear();
            // Neighbouring separators, as in "system, user", give empty words. "none" only adds
            // nothing; it doesn't cancel a word beside it.
            if (w.empty() || w == "none") continue;
            if (w == "system") system = true;
            else if (w == "user") user = true;
            else return "overrides must name system, user or none";
        }
        // Both flags are set together and only after every word was accepted. An empty value or
        // "none" therefore turns both off, and a misspelt word leaves both as they were.
        c_.readSystemFile = system;
        c_.readUserFile = user;
        return {};
    }

    std::string flag(const std::string& v, bool& out) {
        auto value = parseBool(v);
        if (!value) return "must be 1 or 0 (yes/no, on/off)";
        out = *value;
        return {};
    }

    MachineConfig& c_;
};

}  // namespace

namespace {

// Applies `text` over `config`. False, with a report that ends in
// `onNoText`, when it is no text (a NUL byte): nothing of it is applied.
bool applyMachineConfig(MachineConfig& config, std::string_view text, std::ostream& report,
                        std::string_view origin, std::string_view onNoText) {
    // This runs before any entry is applied, so returning false leaves `config` untouched. The
    // line number is one more than the newlines ahead of the NUL byte.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
        report << origin << ": not a text file (a NUL byte on line " << line << "); " << onNoText << "\n";
        return false;
    }
    ConfigReader reader(config);
    std::vector<int> otherLines;
    const std::vector<IniEntry> entries = parseSimpleIni(text, &otherLines);
    if (!otherLines.empty()) {
        report << origin << ":" << otherLines.front() << ": not a setting (a [section], a key=value or a ; comment)";
        if (otherLines.size() > 1) report << ", nor are " << otherLines.size() - 1 << " more lines";
        report << "; ignored\n";
    }
    for (const IniEntry& entry : entries) {
        std::string why = reader.apply(entry);
        if (!why.empty()) {
            report << origin << ":" << entry.line << ": [" << entry.section << "] " << entry.key
                   << "=" << entry.value << ": " << why << "; using the default\n";
        }
    }
    return true;
}

// Reads `file` whole; Missing without a report, another failure reported
// with `onFailure` after the reason.
bool readMachineFile(const std::filesystem::path& file, std::string& text, std::ostream& report,
                     std::string_view onFailure) {
    // A regular file of a sensible size only: a FIFO would hang the start.
    constexpr std::size_t kMaxMachineFileBytes = 1u << 20;
    // The limit is 1048576 bytes, the "1 MB" of the message below. Callers can't tell a missing
    // file from a failed read by the result, only by whether something was reported.
    const FileReadStatus status = readWholeFile(file, text, kMaxMachineFileBytes);
    if (status == FileReadStatus::Ok) return true;
    if (status == FileReadStatus::Missing) return false;
    const char* why = status == FileReadStatus::TooLarge ? "it is larger than 1 MB"
                      : status == FileReadStatus::CannotOpen
                          ? "it cannot be opened or is not a regular file"
                          : "reading it failed";
    report << "cannot read " << file.string() << ": " << why << "; " << onFailure << "\n";
    return false;
}

constexpr std::string_view kUsingDefaultMachine = "using the default machine";

}  // namespace

// Starts from the member initialisers of MachineConfig, so a key that is absent or refused keeps
// the value given there.
MachineConfig parseMachineConfig(std::string_view text, std::ostream& report, std::string_view origin) {
    MachineConfig config;
    if (!applyMachineConfig(config, text, report, origin, kUsingDefaultMachine)) return MachineConfig{};
    return config;
}

MachineConfig loadMachineConfig(const std::filesystem::path& file, std::ostream& report) {
    std::string text;
    if (!readMachineFile(file, text, report, kUsingDefaultMachine)) return MachineConfig{};
    return parseMachineConfig(text, report, file.string());
}

MachineConfig loadMachineConfig(const std::vector<std::filesystem::path>& files, std::ostream& report) {
    if (files.empty()) return MachineConfig{};
    // Only the first file falls back to the default machine on failure. From the second on, a
    // failure keeps what the earlier files built up, hence the different wording passed to the
    // report.
    MachineConfig config = loadMachineConfig(files.front(), report);
    for (size_t i = 1; i < files.size(); ++i) {
        std::string text;
        if (!readMachineFile(files[i], text, report, "its settings are ignored")) continue;
        // A file that is no text changes nothing: apply it to a copy first.
        MachineConfig layered = config;
        if (applyMachineConfig(layered, text, report, files[i].string(), "its settings are ignored"))
            config = std::move(layered);
    }
    return config;
}

std::vector<std::filesystem::path> machineConfigFiles(const std::filesystem::path& programFolder,
                                                      const std::filesystem::path& systemFile,
                                                      const std::filesystem::path& userFile) {
    // The program folder's file is listed whether or not it exists, so the result is never empty
    // and its front is the file that holds the "overrides" key. That file is parsed here just for
    // its two flags and read again when the list is loaded.
    std::vector<std::filesystem::path> files{programFolder / "machine.ini"};
    // Only the program folder's own file says what overrides it; what it
    // says wrongly is reported when the program reads the files.
    std::ostringstream ignored;
    const MachineConfig own = loadMachineConfig(files.front(), ignored);
    // The list is fixed at this point, so an "overrides" key in the system or user file is parsed
    // later but adds no file.
    if (own.readSystemFile && !systemFile.empty()) files.push_back(systemFile);
    if (own.readUserFile && !userFile.empty()) files.push_back(userFile);
    return files;
}

std::vector<std::filesystem::path> machineConfigFiles(const std::filesystem::path& programFolder) {
    const std::filesystem::path user = userConfigFolder();
    // An empty user folder has to stay empty: joined with "machine.ini" it would become a relative
    // path, pass the empty() test above and be looked up in the current directory.
    return machineConfigFiles(programFolder, "/etc/nelvo/machine.ini",
                              user.empty() ? user : user / "machine.ini");
}

std::string describeMachineConfigFiles(const std::vector<std::filesystem::path>& files) {
    std::string line = files.size() > 1 ? "read in this order, later keys overriding earlier ones: " : "read ";
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0) line += ", then ";
        line += files[i].string();
        std::error_code error;
        // The error_code overload doesn't throw. When the check itself fails, for example in a
        // folder that may not be searched, it returns false and the file is marked "(not there)"
        // as well.
        if (!std::filesystem::exists(files[i], error)) line += " (not there)";
    }
    return line;
}

namespace {

void reportOnStandardError(const std::ostringstream& report) {
    std::istringstream lines(report.str());
    // The report is split again so that each line carries the program's name; an empty report
    // prints nothing.
    for (std::string line; std::getline(lines, line);) std::cerr << "nelvo: " << line << "\n";
}

// The installation's configuration, its problems on standard error.
MachineConfig loadInstallationConfig(const std::filesystem::path& programFolder) {
    std::ostringstream report;
    MachineConfig config = loadMachineConfig(machineConfigFiles(programFolder), report);
    reportOnStandardError(report);
    return config;
}

}  // namespace

MachineConfig loadMachineConfig(const std::filesystem::path& file) {
    std::ostringstream report;
    MachineConfig config = loadMachineConfig(file, report);
    reportOnStandardError(report);
    return config;
}

// An empty result means there is no place for a socket, and machineStatePath passes it on. A
// configured path is only joined, not checked for existence.
std::filesystem::path controlSocketPath(const MachineConfig& config,
                                        const std::filesystem::path& programFolder) {
    if (!config.socket.empty()) {
        return config.socket.is_absolute() ? config.socket : programFolder / config.socket;
    }
    std::filesystem::path dir = runtimeDir();
    if (dir.empty()) return {};
    return dir / "nelvo-sim.sock";
}

// Loads the installation's files anew on each call and prints their problems to standard error
// each time; a caller that already holds the config can use controlSocketPath instead.
std::filesystem::path controlSocketPathFor(const std::filesystem::path& programFolder) {
    return controlSocketPath(loadInstallationConfig(programFolder), programFolder);
}

std::filesystem::path machineStatePath(const MachineConfig& config, const std::filesystem::path& programFolder) {
    const std::filesystem::path socket = controlSocketPath(config, programFolder);
    // Only the folder of the socket counts, not its name: with socket=run/a.sock the state lies in
    // the program folder's run/nelvo-sim.state. The empty case is tested first, since the parent
    // of an empty path joined with the name would be a relative path.
    return socket.empty() ? socket : socket.parent_path() / "nelvo-sim.state";
}

std::filesystem::path machineStatePathFor(const std::filesystem::path& programFolder) {
    return machineStatePath(loadInstallationConfig(programFolder), programFolder);
}

}  // namespace nelvo
