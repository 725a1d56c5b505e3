#pragma once
// The about box on QDialog: 193 × 45 dialog units (338 × 84 pixels) with the
// program's icon, the version line, a fixed second line and OK, laid out in
// the dialog font. Closing it any way returns to whatever ran it.
#include <QDialog>
#include <QIcon>
#include <QString>
#include <filesystem>
#include <memory>

#include "platform/ports/about_box.h"

namespace nelvo {

// The dialog itself, not yet shown. A version line too wide for its field is
// elided, and the whole line becomes the field's tooltip.
std::unique_ptr<QDialog> makeAboutDialog(const QString& versionLine, const QIcon& icon);

// The fixed second line.
QString aboutSecondLine();

class QtAboutBox : public AboutBox {
public:
    // `iconFolder` holds the numbered icon pictures.
    explicit QtAboutBox(std::filesystem::path iconFolder);

    void run(std::u16string_view versionLine) override;
    void close() override;

    // The open dialog, null while none is (tests).
    QDialog* dialog() const { return dialog_; }

private:
    std::filesystem::path iconFolder_;
    QDialog* dialog_ = nullptr;
};

}  // namespace nelvo
