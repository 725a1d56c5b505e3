#pragma once
// The about box, recorded, oldest first:
//   run "Nelvo version: NV12, 1.0.0"
//   close
// run() returns at once, after `whileOpen` (a test's look at the open box).
#include <functional>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "platform/ports/about_box.h"
#include "platform/ports/call_history.h"

namespace nelvo::test {

class FakeAboutBox : public AboutBox {
public:
    void run(std::u16string_view versionLine) override {
        calls.record("run \"" + toUtf8(versionLine) + "\"");
        if (whileOpen) whileOpen();
    }
    void close() override { calls.record("close"); }
    std::vector<std::string> lines() const { return calls.lines(); }

    std::function<void()> whileOpen;
    CallHistory calls;
};

}  // namespace nelvo::test
