// SPDX-License-Identifier: MIT
#pragma once
// How far each unit of byte text (see cp932::viewUnit) advances the pen in the result view's
// font, measured once per unit and font: the view places the caret and clips long lines by
// adding these up, and draws the same units with the same font, so both always agree.

#include "window/toolkit/DocumentUnits.h"

#include <QFont>
#include <QFontMetricsF>
#include <array>
#include <cmath>
#include <memory>

class UnitWidths {
public:
    // As a plain-text edit places tabs by default.
    static constexpr double TabDistance = 80;

    UnitWidths();
    // Forgets every width measured in the font before.
    void setFont(const QFont& font);
    // The font to draw with: the one given without kerning, so that a run of units is as wide
    // as its units one by one.
    const QFont& font() const { return font_; }
    int lineHeight() const { return lineHeight_; }
    int ascent() const { return ascent_; }

    // Where the pen stands after `unit` when it stood at x (x from the line's beginning).
    double advance(double x, unsigned unit) {
        if (unit < 0x100)
            return advanceSingle(x, unit);
        float& width = (*pairs_)[unit & 0xFFFF];
        if (std::isnan(width))
            width = measure(unit);
        return x + width;
    }

    // Walks the units of bytes[at, size) that begin before `limit` from x (see forEachSlice):
    // where it stopped and the x there.
    struct Walked {
        std::size_t at;
        double x;
    };
    Walked walk(const unsigned char* bytes, std::size_t at, std::size_t limit, std::size_t size,
                double x);

private:
    double advanceSingle(double x, unsigned byte) const {
        // x is never negative: the whole part is the floor.
        if (byte == '\t')
            return static_cast<double>(static_cast<long long>(x / TabDistance) + 1) * TabDistance;
        return x + single_[byte];
    }
    float measure(unsigned unit) const;
    // As walk(), stopping before a pair not yet measured.
    Walked walkMeasured(const unsigned char* bytes, std::size_t at, std::size_t limit,
                        std::size_t size, double x) const;

    QFont font_;
    std::unique_ptr<QFontMetricsF> metrics_;
    int lineHeight_ = 0;
    int ascent_ = 0;
    std::array<float, 256> single_{};
    // By lead << 8 | trail, NaN until measured.
    std::unique_ptr<std::array<float, 65536>> pairs_;
};
