// SPDX-License-Identifier: MIT
#include "window/toolkit/UnitWidths.h"

#include "window/toolkit/Cp932Codec.h"

#include <QFontMetrics>
#include <QString>
#include <limits>

// 65536 floats, one per lead << 8 | trail, live on the heap; the constructor measures the default
// font at once.
UnitWidths::UnitWidths() : pairs_(std::make_unique<std::array<float, 65536>>()) {
    setFont(QFont());
}

void UnitWidths::setFont(const QFont& font) {
    font_ = font;
    // Off so a run of units is as wide as the sum of its units, which the measured widths assume.
    font_.setKerning(false);
    metrics_ = std::make_unique<QFontMetricsF>(font_);
    // Whole pixels, as lines are laid out one under the other.
    const QFontMetrics whole(font_);
    // At least one pixel, even for a font that reports no height.
    lineHeight_ = std::max(1, whole.height());
    ascent_ = whole.ascent();
    // All 256 single bytes are measured at once; pairs only when first met.
    for (unsigned byte = 0; byte < 256; ++byte)
        single_[byte] = measure(byte);
    // NaN marks a pair as unmeasured, forgetting widths from the previous font.
    pairs_->fill(std::numeric_limits<float>::quiet_NaN());
}

float UnitWidths::measure(unsigned unit) const {
    const cp932::UnitText shown = cp932::viewUnit(unit);
    QString text(QChar(shown.first));
    // A second code of 0 means the unit shows as one QChar.
    if (shown.second != 0)
        text += QChar(shown.second);
    return static_cast<float>(metrics_->horizontalAdvance(text));
}

UnitWidths::Walked UnitWidths::walk(const unsigned char* bytes, std::size_t at, std::size_t limit,
                                    std::size_t size, double x) {
    for (;;) {
        const Walked walked = walkMeasured(bytes, at, limit, size, x);
        // walkMeasured stops either at limit or on a pair not yet measured, which begins at
        // walked.at.
        if (walked.at >= limit)
            return walked;
        at = walked.at + 2;
        // advance() measures and caches that pair, and the fast loop resumes past its two bytes.
        x = advance(walked.x, bytes[walked.at] << 8 | bytes[walked.at + 1]);
    }
}

// This is where a long line's time goes: the loop calls nothing, so that the pen stays in a
// register.
UnitWidths::Walked UnitWidths::walkMeasured(const unsigned char* bytes, std::size_t at,
                                            std::size_t limit, std::size_t size, double x) const {
    const std::array<float, 65536>& pairs = *pairs_;
    while (at < limit) {
        // startsPair decides whether bytes[at] and the byte after it form one unit within size.
        if (toolkit::startsPair(bytes, at, size)) {
            const float width = pairs[bytes[at] << 8 | bytes[at + 1]];
            // Leaves at on the unmeasured pair so walk() can measure it outside this loop.
            if (std::isnan(width))
                break;
            x += width;
            at += 2;
        } else {
            // Single bytes, tabs included, go through advanceSingle.
            x = advanceSingle(x, bytes[at]);
            ++at;
        }
    }
    return {at, x};
}
