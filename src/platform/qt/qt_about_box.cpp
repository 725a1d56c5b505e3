/*
 * Builds a fixed-size about dialog from child widgets placed in dialog units, and runs it modally.
 * makeAboutDialog() only builds; run() loads the icon, shows the dialog in a nested event loop and
 * lends out a pointer to it for that time. Code running inside that loop can end it through
 * close().
 */
#include "platform/qt/qt_about_box.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_icons.h"

namespace nelvo {

namespace {

// Dialog units to pixels with the dialog font's base units, 7 × 15.
constexpr int dluX(int x) { return (x * 7 + 2) / 4; }
// Adding half the divisor before dividing rounds to the nearest pixel: 45 units give 679 / 8 = 84.
constexpr int dluY(int y) { return (y * 15 + 4) / 8; }
QRect dluRect(int x, int y, int width, int height) { return {dluX(x), dluY(y), dluX(width), dluY(height)}; }

constexpr int kIconPixels = 32;

}  // namespace

QString aboutSecondLine() { return QStringLiteral("Notebook power management"); }

std::unique_ptr<QDialog> makeAboutDialog(const QString& versionLine, const QIcon& icon) {
    auto dialog = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // One look on every desktop, so the box is what its picture shows.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        // setStyle() does not take ownership, so the dialog becomes the style's parent and deletes
        // it.
        fusion->setParent(dialog.get());
        dialog->setStyle(fusion);
        dialog->setPalette(fusion->standardPalette());
    }
    dialog->setWindowTitle(QStringLiteral("About Nelvo"));
    dialog->setWindowIcon(icon);
    dialog->setFont(qtDialogFont());
    dialog->setFixedSize(dluX(193), dluY(45));

    auto* picture = new QLabel(dialog.get());
    picture->setGeometry(dluX(7), dluY(11), kIconPixels, kIconPixels);
    // Passing the pixel ratio keeps the icon sharp on a scaled screen: at ratio 2 it asks for 64 ×
    // 64 device pixels.
    picture->setPixmap(icon.pixmap(QSize(kIconPixels, kIconPixels), picture->devicePixelRatioF()));

    auto* version = new QLabel(dialog.get());
    version->setObjectName(QStringLiteral("versionLine"));
    const QRect versionRect = dluRect(29, 11, 157, 8);
    version->setGeometry(versionRect);
    // Measured with the dialog's own font, so setFont() has to come before this.
    const QString shown =
        QFontMetrics(dialog->font()).elidedText(versionLine, Qt::ElideRight, versionRect.width());
    version->setText(shown);
    if (shown != versionLine) version->setToolTip(versionLine);

    auto* second = new QLabel(aboutSecondLine(), dialog.get());
    second->setGeometry(dluRect(29, 21, 114, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), dialog.get());
    ok->setGeometry(dluRect(135, 24, 50, 14));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);
    return dialog;
}

QtAboutBox::QtAboutBox(std::filesystem::path iconFolder) : iconFolder_(std::move(iconFolder)) {}

void QtAboutBox::run(std::u16string_view versionLine) {
    const QString line(reinterpret_cast<const QChar*>(versionLine.data()), static_cast<qsizetype>(versionLine.size()));
    std::unique_ptr<QDialog> dialog = makeAboutDialog(line, loadNumberedIcon(iconFolder_, 128));
    dialog_ = dialog.get();
    // exec runs a nested loop: the window's messages and timers go on, and the
    // program's exit ends it.
    dialog->exec();
    // Cleared before the dialog is destroyed at the end of this function, so a later close() finds
    // null and does nothing.
    dialog_ = nullptr;
}

void QtAboutBox::close() {
    if (dialog_) dialog_->reject();
}

}  // namespace nelvo
