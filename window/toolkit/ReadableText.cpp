// SPDX-License-Identifier: MIT
#include "window/toolkit/ReadableText.h"

#include <algorithm>
#include <cmath>

namespace {

// Ratio the preferred colour must reach before black or white replaces it.
constexpr double ordinaryTextContrast = 4.5;

double linear(float channel) {
    // Undoes the sRGB curve: values up to 0.04045 are a straight ramp, the rest follow the 2.4
    // power; 0.5 gives about 0.214.
    return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    // Relative luminance, 0 for black and 1 for white, with green weighted most.
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The added 0.05 keeps black finite: black against white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextColour(const QColor& preferred, const QColor& background) {
    if (contrastRatio(preferred, background) >= ordinaryTextContrast)
        return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // On a tie black is chosen.
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}
