#pragma once
// Text drawn with QPainter straight into the caller's pixels: a QImage wraps
// the target's rows (Format_ARGB32 is blue, green, red, alpha in memory on a
// little-endian machine, straight alpha), so nothing is copied.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <optional>

#include "platform/ports/canvas.h"

namespace nelvo {

class QtCanvas : public Canvas {
public:
    QtCanvas();
    ~QtCanvas() override;

    void begin(const CanvasTarget& target) override;
    void end() override;
    void setClip(const TextRect& rect) override;
    FontSpec selectFont(const FontSpec& font) override;
    TextSize measureText(std::u16string_view text) override;
    void textOut(int x, int y, std::u16string_view text, TextColor color) override;
    void drawText(const TextRect& rect, std::u16string_view text, std::uint32_t format,
                  TextColor color) override;

    // The Qt font the selected font is drawn with.
    const QFont& qtFont() const { return qtFont_; }

private:
    bool drawing() const { return painter_.isActive(); }

    FontSpec font_;
    QFont qtFont_;
    QFontMetrics metrics_;
    std::optional<QImage> image_;
    double scale_ = 1.0;  // the target's pixels per logical pixel
    QPainter painter_;
};

}  // namespace nelvo
