#include "control/control_line_reader.h"

namespace nelvo {

bool ControlLineReader::feed(std::string_view bytes, const std::function<bool(const ControlLine&)>& onLine) {
    for (char c : bytes) {
        if (c == '\n') {
            sawCr_ = false;
            ControlLine done = std::move(line_);
            line_ = ControlLine{};
            if (!onLine(done)) return false;
            continue;
        }
        // A CR counts only when it is not the end of a CRLF: held until the
        // next byte shows which it is.
        if (sawCr_) {
            sawCr_ = false;
            if (line_.text.size() < maxLineBytes_) line_.text += '\r';
            else line_.tooLong = true;
        }
        if (c == '\r') {
            sawCr_ = true;
            continue;
        }
        if (line_.tooLong) continue;
        if (line_.text.size() < maxLineBytes_) line_.text += c;
        else line_.tooLong = true;
    }
    return true;
}

bool ControlLineReader::finish(const std::function<bool(const ControlLine&)>& onLine) {
    if (!pending()) return false;
    sawCr_ = false;
    ControlLine done = std::move(line_);
    line_ = ControlLine{};
    onLine(done);
    return true;
}

}  // namespace nelvo
