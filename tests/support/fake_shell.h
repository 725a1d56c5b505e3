#pragma once
// The document opener, recorded as "open <path>" (the path as given), oldest
// first; open() answers `result`.
#include <string>
#include <vector>

#include "platform/ports/call_history.h"
#include "platform/ports/shell.h"

namespace nelvo::test {

class FakeShell : public Shell {
public:
    bool open(const std::filesystem::path& file) override {
        calls.record("open " + file.string());
        return result;
    }
    std::vector<std::string> lines() const { return calls.lines(); }

    bool result = true;
    CallHistory calls;
};

}  // namespace nelvo::test
