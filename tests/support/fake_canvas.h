/*
 * Stands in for a real canvas when testing layout: drawing calls become text lines, while
 * measureText answers from the two public metrics and leaves no line. Code under test selects
 * fonts, measures and draws, and the test then compares the recorded lines with the ones it
 * expects. The only drawing state kept between calls is the selected font, which changes neither
 * the metrics nor the text lines.
 */
#pragma once
// The canvas with fixed metrics, so tests can work out where text goes: every
// UTF-16 unit is `charWidth` pixels wide and every font `cellHeight` pixels
// high. It draws nothing and records each call, oldest first:
//   begin 640 480                        (then " at 2" when the target's scale is not 1)
//   setClip 10 20 110 40                 (left top right bottom)
//   selectFont "Arial" 16 400            (then " italic", " underline" when set)
//   textOut 10 20 #000000 "Apply"
//   drawText 0 0 130 22 vcenter|singleline #000000 "Quit"   ("left" for no flag)
//   end
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "platform/ports/call_history.h"
#include "platform/ports/canvas.h"

namespace nelvo::test {

class FakeCanvas : public Canvas {
public:
    void begin(const CanvasTarget& target) override {
        std::string line = "begin " + std::to_string(target.width) + " " + std::to_string(target.height);
        if (target.scale != 1.0) {
            // to_string gives six decimals, so 1.25 arrives as "1.250000" and is cut to "1.25",
            // while 2.0 is cut to "2." and loses its point below. The point stops the trimming, so
            // a scale of 10 keeps its zero.
            std::string scale = std::to_string(target.scale);
            scale.erase(scale.find_last_not_of('0') + 1);
            if (scale.back() == '.') scale.pop_back();
            line += " at " + scale;
        }
        calls.record(std::move(line));
    }
    void end() override { calls.record("end"); }
    void setClip(const TextRect& r) override {
        calls.record("setClip " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                     std::to_string(r.right) + " " + std::to_string(r.bottom));
    }
    // Hands back the font it replaces, so a caller can restore it with a second call, which is
    // recorded too. begin and end leave the selection alone.
    FontSpec selectFont(const FontSpec& font) override {
        std::string line = "selectFont " + quoted(font.face) + " " + std::to_string(font.height) + " " +
                           std::to_string(font.weight);
        if (font.italic) line += " italic";
        if (font.underline) line += " underline";
        calls.record(std::move(line));
        FontSpec previous = font_;
        font_ = font;
        return previous;
    }
    // Takes the text as a single line: with the default metrics "Quit" is 24 by 12. Empty text has
    // no width but keeps the full height.
    TextSize measureText(std::u16string_view text) override {
        return {static_cast<int>(text.size()) * charWidth, cellHeight};
    }
    void textOut(int x, int y, std::u16string_view text, TextColor color) override {
        calls.record("textOut " + std::to_string(x) + " " + std::to_string(y) + " " + hex(color) + " " +
                     quoted(text));
    }
    void drawText(const TextRect& r, std::u16string_view text, std::uint32_t format, TextColor color) override {
        calls.record("drawText " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                     std::to_string(r.right) + " " + std::to_string(r.bottom) + " " + formatNames(format) + " " +
                     hex(color) + " " + quoted(text));
    }

    const FontSpec& font() const { return font_; }
    std::vector<std::string> lines() const { return calls.lines(); }

    int charWidth = 6;
    int cellHeight = 12;
    CallHistory calls;

private:
    static std::string quoted(std::u16string_view text) { return "\"" + toUtf8(text) + "\""; }
    static std::string hex(TextColor c) {
        static const char digits[] = "0123456789ABCDEF";
        std::string out = "#";
        // High digit first: red 255, green 160, blue 0 gives "#FFA000".
        for (std::uint8_t v : {c.red, c.green, c.blue}) {
            out += digits[v >> 4];
            out += digits[v & 0xF];
        }
        return out;
    }
    // Names follow the order of the add calls below. A flag without such a call leaves no trace,
    // so a format holding only those also reads "left".
    static std::string formatNames(std::uint32_t format) {
        std::string out;
        auto add = [&](std::uint32_t flag, const char* name) {
            if (!(format & flag)) return;
            if (!out.empty()) out += "|";
            out += name;
        };
        add(DT_CENTER, "center");
        add(DT_RIGHT, "right");
        add(DT_VCENTER, "vcenter");
        add(DT_WORDBREAK, "wordbreak");
        add(DT_SINGLELINE, "singleline");
        return out.empty() ? "left" : out;
    }

    FontSpec font_ = dialogFont();
};

}  // namespace nelvo::test
