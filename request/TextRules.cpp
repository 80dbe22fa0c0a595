// SPDX-License-Identifier: MIT
#include "request/TextRules.h"

#include "window/Cp932Units.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// A row of capitals among the double-byte characters: their lead byte, the second bytes of the
// first and last capital, and the second byte of the first small letter.
struct CapitalRow {
    unsigned char lead;
    unsigned char firstCapital;
    unsigned char lastCapital;
    unsigned char firstSmall;
};

constexpr std::array<CapitalRow, 3> capitalRows = {{
    {0x82, 0x60, 0x79, 0x81}, // full-width Latin
    {0x83, 0x9F, 0xB6, 0xBF}, // Greek
    {0x84, 0x40, 0x60, 0x70}, // Cyrillic
}};

// 0x7F is no second byte: the small letters whose run crosses it skip it.
constexpr unsigned char unusedTrail = 0x7F;

char smallTrail(char lead, char trail) {
    const auto leadByte = static_cast<unsigned char>(lead);
    const auto trailByte = static_cast<unsigned char>(trail);
    for (const CapitalRow& row : capitalRows) {
        if (leadByte != row.lead || trailByte < row.firstCapital || trailByte > row.lastCapital)
            continue;
        unsigned small = row.firstSmall + (trailByte - row.firstCapital);
        if (row.firstSmall < unusedTrail && small >= unusedTrail)
            ++small;
        return static_cast<char>(small);
    }
    return trail;
}

bool isControlOrBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::string_view trimControls(std::string_view text) {
    text = trimLeadingControls(text);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isControlOrBlank).base();
    return text.substr(0, static_cast<std::size_t>(last - text.begin()));
}

std::string_view trimLeadingControls(std::string_view text) {
    const auto first = std::find_if_not(text.begin(), text.end(), isControlOrBlank);
    return text.substr(static_cast<std::size_t>(first - text.begin()));
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string foldLetterCase(std::string_view text) {
    std::string folded(text);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (cp932::isLeadByte(folded[i]) && i + 1 < folded.size() &&
            cp932::isTrailByte(folded[i + 1])) {
            folded[i + 1] = smallTrail(folded[i], folded[i + 1]);
            ++i;
        } else {
            folded[i] = asciiLower(folded[i]);
        }
    }
    return folded;
}
