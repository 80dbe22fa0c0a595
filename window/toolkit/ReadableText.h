// SPDX-License-Identifier: MIT
#pragma once
// Text colours that stay readable on a background the user chose.

#include <QColor>

// How far apart two colours stand for the eye: from 1 (the same) to 21 (black and white), as
// the accessibility guidelines for the web measure it.
double contrastRatio(const QColor& a, const QColor& b);

// `preferred` (the theme's text colour) where it stands out from `background` as well as
// ordinary text must (4.5:1), else black or white, whichever stands out more.
QColor readableTextColour(const QColor& preferred, const QColor& background);
