// SPDX-License-Identifier: MIT
#pragma once
// The form's Japanese gothic faces, mapped to installed equivalents.

#include <QFont>

namespace fonts {
// Registers the substitutes once; call before the window is built.
void installSubstitutes();
QFont windowFont();     // "ＭＳ Ｐゴシック", 12 pixels
QFont fixedPitchFont(); // "ＭＳ ゴシック", 12 pixels
// The same face as the font dialog can offer it: an installed family, sized in points.
QFont fixedPitchDialogFont();
} // namespace fonts
