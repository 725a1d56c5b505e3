#pragma once
// Tooltips, recorded, oldest first:
//   addTool 1047 12 393 80 410 "Power source: AC"   (id, left top right bottom, text)
//   setToolRect 1048 661 320 706 348
//   updateText 1047 "Power source: Battery"
//   activate 0
// and kept, so a test can ask for a tool's current text and rectangle.
#include <map>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "platform/ports/call_history.h"
#include "platform/ports/tooltips.h"

namespace nelvo::test {

class FakeTooltips : public Tooltips {
public:
    struct Tool {
        ToolRect rect;
        std::u16string text;
    };

    void addTool(int id, const ToolRect& rect, std::u16string_view text) override {
        calls.record("addTool " + std::to_string(id) + " " + corners(rect) + " \"" + toUtf8(text) + "\"");
        tools[id] = {rect, std::u16string(text)};
    }
    void setToolRect(int id, const ToolRect& rect) override {
        calls.record("setToolRect " + std::to_string(id) + " " + corners(rect));
        if (auto it = tools.find(id); it != tools.end()) it->second.rect = rect;
    }
    void updateText(int id, std::u16string_view text) override {
        calls.record("updateText " + std::to_string(id) + " \"" + toUtf8(text) + "\"");
        if (auto it = tools.find(id); it != tools.end()) it->second.text = text;
    }
    void activate(bool on) override {
        calls.record(on ? "activate 1" : "activate 0");
        active = on;
    }
    std::vector<std::string> lines() const { return calls.lines(); }

    std::map<int, Tool> tools;
    bool active = true;
    CallHistory calls;

private:
    static std::string corners(const ToolRect& r) {
        return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
               std::to_string(r.bottom);
    }
};

}  // namespace nelvo::test
