/*
 * Turns the text of an xrandr query into OutputLayout records, and a record back into xrandr
 * arguments. The parser goes line by line: an unindented line may start an output, and the
 * indented lines under it supply its current mode and rate. Records are checked with
 * validOutputLayout() before they are kept. outputRestoreCommand() checks nothing itself, so a
 * layout from any other source has to be validated first.
 */
#include "platform/linux/xrandr_layout.h"

#include <charconv>
#include <sstream>

namespace nelvo {

namespace {

constexpr size_t kNameLimit = 64;
constexpr int kPositionLimit = 32767;

bool nameLike(const std::string& s) {
    if (s.empty() || s.size() > kNameLimit || s[0] == '-') return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '.' || c == ':' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Digits with at most one dot, not leading: "60.00" passes, ".5" and "1.2.3" do not.
bool rateLike(const std::string& s) {
    if (s.empty() || s.size() > 16 || s[0] == '.') return false;
    int dots = 0;
    for (char c : s) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots <= 1;
}

bool rotationWord(const std::string& s) {
    return s == "normal" || s == "left" || s == "inverted" || s == "right";
}

// Wayland's mirrored transforms: xrandr prints none of them.
bool mirroredRotationWord(const std::string& s) {
    return s == "flipped" || s == "flipped-90" || s == "flipped-180" || s == "flipped-270";
}

// Empty passes, since X11 layouts carry no scale. rateLike() runs first because from_chars would
// also take "1e1" or "inf"; the range then refuses "0" and "17".
bool scaleLike(const std::string& s) {
    if (s.empty()) return true;
    if (!rateLike(s)) return false;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && value > 0 && value <= 16;
}

// A whole decimal number 0..limit.
bool number(std::string_view s, int& value, int limit) {
    // Six characters at most, so digits cannot overflow an int. from_chars stops at the first odd
    // character, hence the test that it reached the end: "1080i" is refused.
    if (s.empty() || s.size() > 6) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && value >= 0 && value <= limit;
}

// "1920x1080+1920+0": the position; false for anything else.
bool geometry(const std::string& word, int& x, int& y) {
    // In "1920x1080+1920+0" the cross is at 4 and the pluses at 9 and 14, which cuts out 1920,
    // 1080, 1920 and 0. The size is checked but not handed back. x and y count only when the
    // result is true.
    const size_t cross = word.find('x');
    const size_t plus = word.find('+');
    if (cross == std::string::npos || plus == std::string::npos || plus < cross) return false;
    const size_t second = word.find('+', plus + 1);
    if (second == std::string::npos) return false;
    int w = 0, h = 0;
    const std::string_view all(word);
    return number(all.substr(0, cross), w, 65535) && number(all.substr(cross + 1, plus - cross - 1), h, 65535) &&
           number(all.substr(plus + 1, second - plus - 1), x, kPositionLimit) &&
           number(all.substr(second + 1), y, kPositionLimit);
}

// A mode line ("   1920x1080     60.00*+  50.00"): the current rate when this
// line holds it.
bool currentMode(const std::string& line, std::string& mode, std::string& rate) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> name)) return false;
    std::string word;
    while (words >> word) {
        // The star marks the rate in use and may have a plus after it: "60.00*+" gives "60.00". A
        // line without a star is not the current mode.
        const size_t star = word.find('*');
        if (star == std::string::npos) continue;
        mode = name;
        rate = word.substr(0, star);
        return true;
    }
    return false;
}

}  // namespace

bool validOutputLayout(const OutputLayout& l) {
    return nameLike(l.name) && (l.mode.empty() || nameLike(l.mode)) && (l.rate.empty() || rateLike(l.rate)) &&
           l.x >= 0 && l.x <= kPositionLimit && l.y >= 0 && l.y <= kPositionLimit && (rotationWord(l.rotation) || mirroredRotationWord(l.rotation)) &&
           scaleLike(l.scale);
}

std::vector<OutputLayout> parseXrandrQuery(std::string_view text) {
    std::vector<OutputLayout> outputs;
    // The output whose mode lines follow; -1 when the lines belong to none we keep.
    int current = -1;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == ' ' || line[0] == '\t') {
            // Mode lines under an output that was skipped are dropped.
            if (current < 0) continue;
            OutputLayout& o = outputs[static_cast<size_t>(current)];
            std::string mode, rate;
            if (o.mode.empty() && currentMode(line, mode, rate)) {
                // A mode that is no mode name leaves the output to --auto.
                if (nameLike(mode)) {
                    o.mode = mode;
                    o.rate = rateLike(rate) ? rate : std::string();
                }
            }
            continue;
        }
        // Cleared before the header is judged; otherwise the modes of a skipped output would be
        // credited to the one before it.
        current = -1;
        std::istringstream words(line);
        OutputLayout o;
        std::string state, word;
        words >> o.name >> state;
        // Also drops the "Screen 0: ..." line, whose second word is "0:".
        if (state != "connected") continue;
        bool placed = false;
        while (words >> word) {
            // The bracketed list names the rotations the output can do, not the one it has.
            // Reading on through "(normal left inverted right" would leave the rotation at
            // "right".
            if (word[0] == '(') break;
            if (word == "primary") o.primary = true;
            else if (!placed && geometry(word, o.x, o.y)) placed = true;
            else if (placed && rotationWord(word)) o.rotation = word;
        }
        // Connected but showing nothing: not ours to switch or bring back.
        if (!placed || !validOutputLayout(o)) continue;
        outputs.push_back(o);
        // An index, not a pointer, because a later push_back may move the elements.
        current = static_cast<int>(outputs.size()) - 1;
    }
    return outputs;
}

bool externalOutputName(const std::string& name) {
    for (const char* internal : {"eDP", "LVDS", "DSI", "XWAYLAND"}) {
        // Matches at the start of the name only, and by case: "eDP-1" is internal, "HDMI-1" is
        // not.
        if (name.rfind(internal, 0) == 0) return false;
    }
    return true;
}

std::vector<std::string> outputRestoreCommand(const OutputLayout& l) {
    std::vector<std::string> command = {"xrandr", "--output", l.name};
    if (l.mode.empty()) {
        command.push_back("--auto");
    } else {
        command.insert(command.end(), {"--mode", l.mode});
        // A rate goes out only along with its mode; with --auto it is left out.
        if (!l.rate.empty()) command.insert(command.end(), {"--rate", l.rate});
    }
    const bool mirrored = mirroredRotationWord(l.rotation);
    static const char* const kUnmirrored[] = {"normal", "left", "inverted", "right"};
    // xrandr has no word for a mirrored rotation, so it is split in two: "flipped-90" becomes
    // --rotate left here and --reflect x below. The last branch stands for "flipped-270", the one
    // mirrored word left.
    const std::string rotation =
        !mirrored                   ? l.rotation
        : l.rotation == "flipped"   ? kUnmirrored[0]
        : l.rotation == "flipped-90" ? kUnmirrored[1]
        : l.rotation == "flipped-180" ? kUnmirrored[2]
                                      : kUnmirrored[3];
    command.insert(command.end(),
                   {"--pos", std::to_string(l.x) + "x" + std::to_string(l.y), "--rotate", rotation});
    if (mirrored) command.insert(command.end(), {"--reflect", "x"});
    if (l.primary) command.push_back("--primary");
    return command;
}

}  // namespace nelvo
