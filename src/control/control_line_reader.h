#pragma once
// Cutting a control connection's bytes into command lines.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace nelvo {

// One command line as received: its text without the line end (a CR before
// the LF is dropped as well), or, when it was longer than the limit, only the
// mark that it was: its bytes past the limit are never stored.
struct ControlLine {
    std::string text;
    bool tooLong = false;
};

class ControlLineReader {
public:
    explicit ControlLineReader(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {}

    // Takes the next bytes and calls `onLine` for each line they finish, in
    // order. `onLine` returns false to stop: the bytes after that line are
    // not looked at. False when it was stopped.
    bool feed(std::string_view bytes, const std::function<bool(const ControlLine&)>& onLine);

    // Whether a line has begun and not yet ended.
    bool pending() const { return !line_.text.empty() || line_.tooLong || sawCr_; }

    // At the end of the input: the begun line, as if its line end had come.
    // False when no line had begun.
    bool finish(const std::function<bool(const ControlLine&)>& onLine);

private:
    std::size_t maxLineBytes_;
    ControlLine line_;
    bool sawCr_ = false;  // a CR that is held back, since a LF may follow
};

}  // namespace nelvo
