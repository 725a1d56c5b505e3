#pragma once
// Text drawn into the window's off-screen picture. The window composes its
// pictures itself; only the text needs the platform's fonts.
#include <cstdint>
#include <string>
#include <string_view>

namespace nelvo {

// A 32-bit top-down picture owned by the caller: rows of `stride` bytes, each
// pixel blue, green, red, alpha (straight alpha). The canvas draws into the
// caller's pixels; it never copies or keeps them after end(). `scale` is the
// pixels per logical pixel (a HiDPI screen's device pixel ratio): the canvas
// takes positions, rectangles and fonts in logical pixels and draws the text
// at the target's resolution.
struct CanvasTarget {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    double scale = 1.0;
};

// A font as the window asks for one. `height` follows the convention the
// window's measurements were made in: a positive height is the cell height
// (ascent plus descent, the height measureText reports), a negative one the
// character height (the em size). Every face is drawn with a metric-compatible
// font that every machine has, so pictures are the same everywhere.
struct FontSpec {
    std::u16string face;
    int height = 0;
    int weight = 400;  // 400 regular, 700 bold
    bool italic = false;
    bool underline = false;

    bool operator==(const FontSpec&) const = default;
};

// The window's own font: "MS Shell Dlg" 9 point at 96 dots per inch.
inline FontSpec dialogFont() { return {u"MS Shell Dlg", -12, 400}; }

struct TextColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const TextColor&) const = default;
};

struct TextSize {
    int width = 0;
    int height = 0;

    bool operator==(const TextSize&) const = default;
};

// Right and bottom are outside the rectangle.
struct TextRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Layout flags of drawText; the values are those of the window protocol the
// window was designed on, so they combine the same way.
enum : std::uint32_t {
    DT_LEFT = 0x00,
    DT_CENTER = 0x01,
    DT_RIGHT = 0x02,
    // Centred vertically; only together with DT_SINGLELINE, as designed.
    DT_VCENTER = 0x04,
    // Breaks lines between words to fit the rectangle's width.
    DT_WORDBREAK = 0x10,
    // Line feeds do not break the line.
    DT_SINGLELINE = 0x20,
};

// Draws lines of text with a transparent background. Used on the window's
// thread only. Measuring works at any time; drawing only between begin() and
// end(), and draws nothing outside the target.
class Canvas {
public:
    virtual ~Canvas() = default;
    // Starts drawing into `target`; a target without pixels draws nothing.
    virtual void begin(const CanvasTarget& target) = 0;
    // Finishes drawing; the target's pixels hold every text drawn since begin().
    virtual void end() = 0;
    // Limits the drawing that follows (until end() or the next setClip) to
    // `rect` of the target, as a repaint of part of the window does: each
    // pixel inside comes out as it would without the clip, none outside
    // changes. A drawText keeps its own clip inside this one.
    virtual void setClip(const TextRect& rect) = 0;
    // Makes `font` the font of the following calls and returns the one it
    // replaces, so a routine can put it back when it is done.
    virtual FontSpec selectFont(const FontSpec& font) = 0;
    // The width of `text` on one line and the font's cell height.
    virtual TextSize measureText(std::u16string_view text) = 0;
    // One line whose cell's top-left corner is (x, y).
    virtual void textOut(int x, int y, std::u16string_view text, TextColor color) = 0;
    // `text` laid out in `rect` by `format` (DT_*), clipped to it.
    virtual void drawText(const TextRect& rect, std::u16string_view text, std::uint32_t format,
                          TextColor color) = 0;
};

}  // namespace nelvo
