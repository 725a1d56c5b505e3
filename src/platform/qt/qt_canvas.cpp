#include "platform/qt/qt_canvas.h"

#include <QString>
#include <cmath>
#include <algorithm>

#include "platform/qt/qt_fonts.h"

namespace nelvo {

namespace {

QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

QColor toQColor(TextColor color) { return QColor(color.red, color.green, color.blue); }

int qtAlignment(std::uint32_t format) {
    int flags = Qt::AlignLeft;
    if (format & DT_CENTER) flags = Qt::AlignHCenter;
    else if (format & DT_RIGHT) flags = Qt::AlignRight;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    }
    return flags;
}

}  // namespace

QtCanvas::QtCanvas() : font_(dialogFont()), qtFont_(qtDialogFont()), metrics_(qtFont_) {}

QtCanvas::~QtCanvas() { end(); }

void QtCanvas::begin(const CanvasTarget& target) {
    end();
    if (!target.pixels || target.width <= 0 || target.height <= 0 || target.stride < target.width * 4) return;
    image_.emplace(target.pixels, target.width, target.height, static_cast<qsizetype>(target.stride),
                   QImage::Format_ARGB32);
    // The painter then works in logical pixels and lays the glyphs out at
    // the device's resolution.
    scale_ = target.scale > 0 ? target.scale : 1.0;
    if (scale_ != 1.0) image_->setDevicePixelRatio(scale_);
    painter_.begin(&*image_);
    painter_.setRenderHint(QPainter::TextAntialiasing);
    painter_.setFont(qtFont_);
}

void QtCanvas::end() {
    if (painter_.isActive()) painter_.end();
    image_.reset();
}

void QtCanvas::setClip(const TextRect& rect) {
    if (!drawing()) return;
    if (scale_ == 1.0) {
        painter_.setClipRect(QRect(rect.left, rect.top, std::max(rect.right - rect.left, 0),
                                   std::max(rect.bottom - rect.top, 0)));
        return;
    }
    // On whole device pixels, each edge rounded to the nearest as the
    // window's pictures are placed, so the text's clip is the pictures' clip.
    auto device = [this](int logical) { return static_cast<qreal>(std::lround(logical * scale_)) / scale_; };
    painter_.setClipRect(QRectF(QPointF(device(rect.left), device(rect.top)),
                                QPointF(device(std::max(rect.right, rect.left)), device(std::max(rect.bottom, rect.top)))));
}

FontSpec QtCanvas::selectFont(const FontSpec& font) {
    FontSpec previous = font_;
    if (font != font_) {
        font_ = font;
        qtFont_ = nelvo::qtFont(font);
        metrics_ = QFontMetrics(qtFont_);
        if (drawing()) painter_.setFont(qtFont_);
    }
    return previous;
}

TextSize QtCanvas::measureText(std::u16string_view text) {
    return {metrics_.horizontalAdvance(toQString(text)), metrics_.height()};
}

void QtCanvas::textOut(int x, int y, std::u16string_view text, TextColor color) {
    if (!drawing() || text.empty()) return;
    painter_.setPen(toQColor(color));
    // Qt places text by its baseline; the cell's top is one ascent above it.
    painter_.drawText(QPoint(x, y + metrics_.ascent()), toQString(text));
}

void QtCanvas::drawText(const TextRect& rect, std::u16string_view text, std::uint32_t format,
                        TextColor color) {
    if (!drawing() || text.empty() || rect.right <= rect.left || rect.bottom <= rect.top) return;
    painter_.setPen(toQColor(color));
    const QRect area(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    painter_.save();
    // Within the clip of a partial repaint, when there is one (without a clip
    // this replaces none).
    painter_.setClipRect(area, Qt::IntersectClip);
    painter_.drawText(area, qtAlignment(format), toQString(text));
    painter_.restore();
}

}  // namespace nelvo
