// SPDX-License-Identifier: MIT
// Font, colour, help items, About and opening the URL with the desktop.

#include "request/TargetParse.h"
#include "window/Form1.h"
#include "window/Pictures.h"
#include "window/SharedSettings.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/FontColourDialog.h"
#include "window/toolkit/ImageList.h"
#include "window/toolkit/ReadableText.h"
#include "window/toolkit/ShellOpen.h"
#include "window/toolkit/Toolkit.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <array>

namespace {

constexpr int singleLinePointSize = 9;

// The text controls that take the chosen font and colour, in this order.
std::array<QWidget*, 6> textControls(const TForm1& form) {
    return {form.cboUrl,   form.edtProxyUrl, form.edtServer,
            form.edtProxy, form.edtRequest,  form.redResult};
}

} // namespace

void TForm1::Font1Click(QObject* /*Sender*/) {
    if (FontDialog1->exec() != QDialog::Accepted)
        return;
    const QFont chosen = FontDialog1->selectedFont();
    QFont singleLine = chosen;
    singleLine.setPointSize(singleLinePointSize);
    for (QWidget* control : textControls(*this))
        control->setFont(control == redResult ? chosen : singleLine);
    chosenTextColour_ = FontDialog1->selectedColour();
    showChosenColours();
}

void TForm1::Color1Click(QObject* /*Sender*/) {
    const QColor previous = ColorDialog1->currentColor();
    if (ColorDialog1->exec() != QDialog::Accepted) {
        ColorDialog1->setCurrentColor(previous);
        return;
    }
    chosenBackground_ = ColorDialog1->selectedColor();
    showChosenColours();
}

// A colour the user chose wins. Without one for the text, the text on a chosen background
// keeps the theme's colour where that reads well on it, and is black or white where it would
// not: a dark theme's light text on a light colour, say. Greyed text of disabled controls stays
// the theme's.
void TForm1::showChosenColours() {
    if (!chosenBackground_.isValid() && !chosenTextColour_.isValid())
        return;
    for (QWidget* control : textControls(*this)) {
        QPalette colours = control->palette();
        if (chosenBackground_.isValid())
            colours.setColor(QPalette::Base, chosenBackground_);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor text =
                chosenTextColour_.isValid()
                    ? chosenTextColour_
                    : readableTextColour(palette().color(group, QPalette::Text), chosenBackground_);
            QColor placeholder = text;
            placeholder.setAlpha(128);
            colours.setColor(group, QPalette::Text, text);
            colours.setColor(group, QPalette::PlaceholderText, placeholder);
        }
        control->setPalette(colours);
    }
}

// A new theme reaches the window before the controls, which inherit the window's colours: the
// icon's background and the text on a chosen background follow the window's palette.
void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && ImageList1) {
        ImageList1->setBackgroundColor(palette().color(QPalette::Window));
        // A run's next frame is drawn on the new colour by the animation.
        if (!runActive())
            ImageList1->draw(IdlePicture, imgIcon);
        showChosenColours();
    }
    QMainWindow::changeEvent(event);
}

void TForm1::About1Click(QObject* /*Sender*/) {
    const QString text =
        toolkit::qs(AppName) + QStringLiteral(" " VOSTRELLINE_VERSION "\n\n") +
        QStringLiteral("HTTP/0.9 または HTTP/1.0 のリクエストを一つ組み立てて送り、\n"
                       "サーバの応答をステータス行からボディまでそのまま表示します。\n"
                       "プロクシ経由の送信と、結果のテキストファイルへの保存ができます。");
    QMessageBox box(QMessageBox::Information, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), text, QMessageBox::Ok,
                    this);
    box.exec();
}

void TForm1::Contents1Click(QObject* /*Sender*/) {}
void TForm1::SearchforHelpOn1Click(QObject* /*Sender*/) {}

void TForm1::imgIconDblClick(QObject* /*Sender*/) {
    const ByteText typed = toolkit::text(cboUrl);
    const std::string_view target = splitDirectMark(typed).rest;
    if (target.empty())
        return;
    openWithDesktop(toolkit::qs(target));
}
