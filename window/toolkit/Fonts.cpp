// SPDX-License-Identifier: MIT
#include "window/toolkit/Fonts.h"

#include <QFontInfo>
#include <QStringList>

namespace fonts {

namespace {
const QString proportionalGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString fixedGothic = QStringLiteral("ＭＳ ゴシック");
} // namespace

void installSubstitutes() {
    // IPA gothic faces are metric-compatible with the named ones.
    QFont::insertSubstitutions(proportionalGothic,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Sans Serif")});
    QFont::insertSubstitutions(
        fixedGothic, {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
                      QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Monospace")});
}

QFont windowFont() {
    QFont font(proportionalGothic);
    font.setPixelSize(12);
    return font;
}

QFont fixedPitchFont() {
    QFont font(fixedGothic);
    font.setPixelSize(12);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QFont fixedPitchDialogFont() {
    // The dialog lists installed families only and works in points: a substituted name or a
    // pixel size would leave it on its own default face.
    const QFontInfo shown(fixedPitchFont());
    QFont font(shown.family());
    font.setPointSizeF(shown.pointSizeF());
    return font;
}

} // namespace fonts
