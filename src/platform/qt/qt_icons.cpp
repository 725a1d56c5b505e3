#include "platform/qt/qt_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <string>
#include <system_error>

namespace nelvo {

namespace {

constexpr int kSizes[] = {16, 20, 22, 24, 32, 48, 64, 128, 256};

QString toQString(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A rounded square; the ticked mark (166) carries a check, the unticked (168)
// stays empty, any other icon is filled.
QPixmap drawnIcon(int number, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x3B, 0x6E, 0xA5);
    const qreal margin = size / 8.0;
    const QRectF box(margin, margin, size - 2 * margin, size - 2 * margin);
    painter.setPen(QPen(ink, std::max(1.0, size / 16.0)));
    painter.setBrush(number == 166 || number == 168 ? QBrush(Qt::white) : QBrush(ink));
    painter.drawRoundedRect(box, size / 6.0, size / 6.0);
    if (number == 166) {
        QPainterPath check;
        check.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.55);
        check.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.75);
        check.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.28);
        painter.setPen(QPen(ink, std::max(1.5, size / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
    return pixmap;
}

}  // namespace

QIcon loadNumberedIcon(const std::filesystem::path& folder, int number) {
    QIcon icon;
    std::error_code error;
    // A file and its twin at twice the size ("128.png", "128@2x.png"), each
    // under its own size, so a HiDPI screen gets the sharp one.
    auto add = [&](const std::string& stem) {
        for (const std::string& name : {stem + ".png", stem + "@2x.png"}) {
            const std::filesystem::path file = folder / name;
            if (!std::filesystem::is_regular_file(file, error)) continue;
            const QImage image(toQString(file));
            if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
        }
    };
    const std::string base = std::to_string(number);
    add(base);
    for (int size : kSizes) add(base + "-" + std::to_string(size));
    // A file that is there but cannot be decoded counts as missing.
    if (!icon.availableSizes().isEmpty()) return icon;
    QIcon drawn;
    for (int size : kSizes) drawn.addPixmap(drawnIcon(number, size));
    return drawn;
}

}  // namespace nelvo
