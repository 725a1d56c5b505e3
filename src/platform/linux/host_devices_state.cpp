/*
 * Writes the saved device states as lines of text and reads them back. Reading is strict by line
 * and lenient by file: a wrong first line rejects everything, while a bad later line is only
 * counted and the rest still used. Each line is split into words at white space; the first word
 * picks the reader, which fills its part of the shared state only once the whole line has passed.
 * Writer and readers must agree on the words, so a new field needs a change in both.
 */
#include "platform/linux/host_devices_state.h"

#include <charconv>
#include <sstream>

namespace nelvo {

namespace {

constexpr const char* kHeader = "nelvo host devices 1";

const char* onOff(bool on) { return on ? "on" : "off"; }

// "on"/"off" (or, for the audio, "muted"/"unmuted") into `slot`, once.
bool readSwitch(std::istringstream& words, const char* yes, const char* no, std::optional<bool>& slot) {
    std::string value, extra;
    if (!(words >> value) || (words >> extra)) return false;
    if (value != yes && value != no) return false;
    // A repeated line still has to be well formed, but the value already held wins and the line is
    // not counted as rejected.
    if (!slot) slot = value == yes;
    return true;
}

// Splits at the first "x": "1920x0" gives x = 1920 and y = 0. An empty side or a text longer than
// 13 characters is refused. x may already be written when y fails, so the outputs count only if
// the result is true.
bool readPosition(std::string_view text, int& x, int& y) {
    const size_t cross = text.find('x');
    if (cross == std::string_view::npos || cross == 0 || cross + 1 == text.size() || text.size() > 13) return false;
    auto whole = [](std::string_view s, int& v) {
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // Both tests are needed: from_chars reports overflow through ec, but stops without an
        // error at trailing characters, as in "10a".
        return ec == std::errc() && end == s.data() + s.size();
    };
    return whole(text.substr(0, cross), x) && whole(text.substr(cross + 1), y);
}

// Takes the name first, then the fields in any order. A field that is unknown, malformed or given
// twice falls through to the last branch and rejects the whole line, so a half-read layout never
// reaches the state.
bool readOutput(std::istringstream& words, HostDevicesState& state) {
    OutputLayout o;
    if (!(words >> o.name)) return false;
    bool hasPosition = false, hasRotation = false;
    std::string field;
    while (words >> field) {
        const size_t eq = field.find('=');
        const std::string key = field.substr(0, eq);
        // Without "=", eq is npos and eq + 1 would wrap to 0, making the whole field its own
        // value; it is left empty instead.
        const std::string value = eq == std::string::npos ? std::string() : field.substr(eq + 1);
        if (field == "primary" && !o.primary) o.primary = true;
        else if (key == "mode" && eq != std::string::npos && o.mode.empty() && !value.empty()) o.mode = value;
        else if (key == "rate" && eq != std::string::npos && o.rate.empty() && !value.empty()) o.rate = value;
        else if (key == "scale" && eq != std::string::npos && o.scale.empty() && !value.empty()) o.scale = value;
        else if (key == "pos" && !hasPosition && readPosition(value, o.x, o.y)) hasPosition = true;
        else if (key == "rotate" && !hasRotation && !value.empty()) {
            o.rotation = value;
            hasRotation = true;
        } else {
            return false;
        }
    }
    // Position and rotation are required, as the writer puts them on every output line; mode,
    // rate, scale and primary may be missing.
    if (!hasPosition || !hasRotation || !validOutputLayout(o)) return false;
    for (const OutputLayout& known : state.outputs) {
        // A second line for the same output is accepted but ignored.
        if (known.name == o.name) return true;
    }
    state.outputs.push_back(o);
    return true;
}

}  // namespace

std::string formatHostDevicesState(const HostDevicesState& s) {
    std::ostringstream out;
    out << kHeader << "\n";
    // An optional without a value writes no line, so it is still without one when read back; "off"
    // is a known state and differs from that.
    if (s.networking) out << "networking " << onOff(*s.networking) << "\n";
    if (s.wireless) out << "wireless " << onOff(*s.wireless) << "\n";
    if (s.bluetooth) out << "bluetooth " << onOff(*s.bluetooth) << "\n";
    if (s.muted) out << "audio " << (*s.muted ? "muted" : "unmuted") << "\n";
    for (const OutputLayout& o : s.outputs) {
        out << "output " << o.name;
        if (!o.mode.empty()) out << " mode=" << o.mode;
        if (!o.rate.empty()) out << " rate=" << o.rate;
        out << " pos=" << o.x << "x" << o.y << " rotate=" << o.rotation;
        if (!o.scale.empty()) out << " scale=" << o.scale;
        if (o.primary) out << " primary";
        out << "\n";
    }
    return out.str();
}

ParsedHostDevicesState parseHostDevicesState(std::string_view text) {
    ParsedHostDevicesState parsed;
    std::istringstream lines{std::string(text)};
    std::string line;
    // The comparison is exact, so even a trailing space in the first line leaves the text
    // unrecognised and the state empty.
    if (!std::getline(lines, line) || line != kHeader) return parsed;
    parsed.recognised = true;
    HostDevicesState& s = parsed.state;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        // Stays false for an unknown first word, or for a line of nothing but spaces, so both
        // count as rejected; a truly empty line is skipped before this.
        bool ok = false;
        if (key == "networking") ok = readSwitch(words, "on", "off", s.networking);
        else if (key == "wireless") ok = readSwitch(words, "on", "off", s.wireless);
        else if (key == "bluetooth") ok = readSwitch(words, "on", "off", s.bluetooth);
        else if (key == "audio") ok = readSwitch(words, "muted", "unmuted", s.muted);
        else if (key == "output") ok = readOutput(words, s);
        if (!ok) ++parsed.rejectedLines;
    }
    return parsed;
}

}  // namespace nelvo
