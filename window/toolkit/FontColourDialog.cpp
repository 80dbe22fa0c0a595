// SPDX-License-Identifier: MIT
#include "window/toolkit/FontColourDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <array>

namespace {

// A basic colour as its RGB value and the UTF-16 literal of its Japanese name.
struct NamedColour {
    QRgb rgb;
    const char16_t* name;
};

// In the order and with the names the platform's own font dialog gives them in Japanese.
constexpr std::array<NamedColour, 16> basicColours = {{
    {0x000000, u"黒"},
    {0x800000, u"栗色"},
    {0x008000, u"緑"},
    {0x808000, u"オリーブ"},
    {0x000080, u"紺"},
    {0x800080, u"紫"},
    {0x008080, u"青緑"},
    {0x808080, u"灰色"},
    {0xC0C0C0, u"銀色"},
    {0xFF0000, u"赤"},
    {0x00FF00, u"黄緑"},
    {0xFFFF00, u"黄"},
    {0x0000FF, u"青"},
    {0xFF00FF, u"赤紫"},
    {0x00FFFF, u"水色"},
    {0xFFFFFF, u"白"},
}};

// The picture is twice as wide as tall to match the icon size the constructor gives the list; a
// size of 12 gives 24 by 12.
QIcon swatch(const QColor& colour, int size) {
    QPixmap picture(size * 2, size);
    picture.fill(colour);
    QPainter painter(&picture);
    painter.setPen(Qt::darkGray); // so that white shows on a white list
    // The rectangle is shrunk by one so that its right and bottom edges fall inside the picture.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return QIcon(picture);
}

// The group that holds the underline and strike-out boxes.
QGroupBox* effectsGroup(QFontDialog* dialog) {
    // Takes the first direct child group that holds any check box; with none the result is
    // nullptr, and the constructor then uses the dialog's own layout.
    for (QGroupBox* group : dialog->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        if (group->findChild<QCheckBox*>())
            return group;
    return nullptr;
}

} // namespace

// confirmedFont_ starts as the initial font so that a cancel before any confirm restores it;
// colours_ gets its parent when it is added to a layout.
FontColourDialog::FontColourDialog(const QFont& initial, QWidget* parent)
    : QFontDialog(initial, parent), colours_(new QComboBox), confirmedFont_(initial) {
    setOption(QFontDialog::DontUseNativeDialog);
    // Three quarters of a text line: a 16-pixel line gives swatches 12 high and 24 wide.
    const int swatchSize = fontMetrics().height() * 3 / 4;
    colours_->setIconSize(QSize(swatchSize * 2, swatchSize));
    for (const NamedColour& colour : basicColours)
        colours_->addItem(swatch(QColor(colour.rgb), swatchSize), QString::fromUtf16(colour.name),
                          QColor(colour.rgb));
    auto* label = new QLabel(QStringLiteral("色(&C):"));
    label->setBuddy(colours_);
    QGroupBox* effects = effectsGroup(this);
    QLayout* layout = effects ? effects->layout() : this->layout();
    layout->addWidget(label);
    layout->addWidget(colours_);
    // activated comes only from the user's choice, not from setCurrentIndex, so showColour() does
    // not set it off again.
    connect(colours_, &QComboBox::activated, this, [this](int index) { showColour(index, true); });
}

QColor FontColourDialog::currentColour() const {
    return colours_->currentData().value<QColor>();
}

void FontColourDialog::setCurrentColour(const QColor& colour) {
    // A colour not among the sixteen is ignored and the list stays as it was.
    const int index = colours_->findData(colour.toRgb());
    if (index >= 0)
        showColour(index, true);
}

void FontColourDialog::showColour(int index, bool picked) {
    colours_->setCurrentIndex(index);
    picked_ = picked;
    // The sample shows the text in the colour once one is picked.
    if (auto* sample = findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"))) {
        QPalette colours = sample->palette();
        // Until a colour is picked, the sample keeps the dialog's own text colour.
        colours.setColor(QPalette::Text,
                         picked ? currentColour() : palette().color(QPalette::Text));
        sample->setPalette(colours);
    }
}

void FontColourDialog::done(int result) {
    QFontDialog::done(result);
    if (result == QDialog::Accepted) {
        // An invalid colour records that none was picked.
        confirmedFont_ = selectedFont();
        selectedColour_ = picked_ ? currentColour() : QColor();
        return;
    }
    // A cancel puts back the last confirmed font and colour, so the next showing starts from them;
    // with no confirmed colour the first entry shows, unpicked.
    setCurrentFont(confirmedFont_);
    showColour(selectedColour_.isValid() ? colours_->findData(selectedColour_) : 0,
               selectedColour_.isValid());
}
