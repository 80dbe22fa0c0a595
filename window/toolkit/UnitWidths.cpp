// SPDX-License-Identifier: MIT
#include "window/toolkit/UnitWidths.h"

#include "window/toolkit/Cp932Codec.h"

#include <QFontMetrics>
#include <QString>
#include <limits>

UnitWidths::UnitWidths() : pairs_(std::make_unique<std::array<float, 65536>>()) {
    setFont(QFont());
}

void UnitWidths::setFont(const QFont& font) {
    font_ = font;
    font_.setKerning(false);
    metrics_ = std::make_unique<QFontMetricsF>(font_);
    // Whole pixels, as lines are laid out one under the other.
    const QFontMetrics whole(font_);
    lineHeight_ = std::max(1, whole.height());
    ascent_ = whole.ascent();
    for (unsigned byte = 0; byte < 256; ++byte)
        single_[byte] = measure(byte);
    pairs_->fill(std::numeric_limits<float>::quiet_NaN());
}

float UnitWidths::measure(unsigned unit) const {
    const cp932::UnitText shown = cp932::viewUnit(unit);
    QString text(QChar(shown.first));
    if (shown.second != 0)
        text += QChar(shown.second);
    return static_cast<float>(metrics_->horizontalAdvance(text));
}
