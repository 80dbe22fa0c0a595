// SPDX-License-Identifier: MIT
#include "window/toolkit/Cp932Codec.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace cp932 {
namespace {

// A pair that shows as `character` followed by the invisible `mark`, and saves as `bytes`.
struct DuplicatePair {
    char16_t character;
    char16_t mark;
    std::uint16_t bytes;
};

#include "window/toolkit/Cp932Table.inc"

// Encode table value for a character that code page 932 cannot express; no byte pair is
// 0xFFFF because 0xFF is never a lead byte.
constexpr std::uint16_t NoForm = 0xFFFF;

struct Tables {
    std::array<char16_t, 256> singleByte{};
    // The units a two-byte unit (lead << 8 | trail) shows as, the first in the low half: its
    // character, then the mark of a duplicate, or two placeholders where the pair is unassigned.
    // Zero where the first byte is no lead byte or the second no trail byte.
    std::array<std::uint32_t, 65536> pairUnits{};
    // The bytes of each UTF-16 unit: a single byte below 0x100, else lead << 8 | trail.
    std::array<std::uint16_t, 65536> unitBytes{};
};

constexpr unsigned leadByteAt(int row) {
    return static_cast<unsigned>(row < 0x1F ? 0x81 + row : 0xE0 + (row - 0x1F));
}

constexpr unsigned trailByteAt(int column) {
    return static_cast<unsigned>(column < 0x3F ? 0x40 + column : 0x80 + (column - 0x3F));
}

constexpr Tables buildTables() {
    Tables tables;
    tables.unitBytes.fill(NoForm);
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char16_t ch = SingleByteChars[byte];
        tables.singleByte[byte] = ch;
        if (ch != 0) {
            tables.unitBytes[ch] = static_cast<std::uint16_t>(byte);
        }
        tables.unitBytes[RawByteBase + byte] = static_cast<std::uint16_t>(byte);
    }
    tables.unitBytes[0] = 0;
    for (const DuplicatePair& duplicate : DuplicatePairs) {
        tables.pairUnits[duplicate.bytes] =
            duplicate.character | static_cast<std::uint32_t>(duplicate.mark) << 16;
    }
    for (int row = 0; row < LeadByteCount; ++row) {
        for (int column = 0; column < TrailByteCount; ++column) {
            const unsigned lead = leadByteAt(row);
            const unsigned trail = trailByteAt(column);
            const auto pair = static_cast<std::uint16_t>(lead << 8 | trail);
            const char16_t ch = DoubleByteChars[row][column];
            if (tables.pairUnits[pair] != 0) {
                continue; // a duplicate: the character encodes as its canonical pair
            }
            if (ch == 0) {
                tables.pairUnits[pair] = (RawByteBase + lead) | (RawByteBase + trail) << 16;
                continue;
            }
            tables.pairUnits[pair] = ch;
            tables.unitBytes[ch] = pair;
        }
    }
    return tables;
}

constexpr Tables tables = buildTables();

static_assert(tables.unitBytes[0x5C] == 0x5C && tables.unitBytes[0x7E] == 0x7E);
// The tables and the unit rule agree on which bytes pair up.
constexpr bool tablesFollowTheUnitRule() {
    for (unsigned byte = 0; byte < 256; ++byte) {
        const bool lead = isLeadByte(static_cast<char>(byte));
        if (lead != (tables.singleByte[byte] == 0 && tables.pairUnits[byte << 8 | 0x40] != 0))
            return false;
        if (isTrailByte(static_cast<char>(byte)) != (tables.pairUnits[0x8100 | byte] != 0))
            return false;
    }
    return true;
}
static_assert(tablesFollowTheUnitRule());

static_assert(tables.pairUnits[0xFBFC] == 0x9AD9 && tables.unitBytes[0x9AD9] == 0xFBFC);
static_assert(tables.pairUnits[0xEEE0] >> 16 != 0 && tables.pairUnits[0x86A0] == 0xF7A0F786);

// encode() overwrites the two bytes it has just written for a character once its mark follows.
constexpr bool everyDuplicateHasACanonicalPair() {
    return std::all_of(std::begin(DuplicatePairs), std::end(DuplicatePairs),
                       [](const DuplicatePair& duplicate) {
                           const std::uint16_t form = tables.unitBytes[duplicate.character];
                           return form >= 0x100 && form != NoForm && form != duplicate.bytes;
                       });
}
static_assert(everyDuplicateHasACanonicalPair());

// The pair a character followed by a mark came from, or NoForm where the mark does not belong to
// that character.
std::uint16_t markedDuplicate(char16_t character, char16_t mark) {
    const auto* const found = std::lower_bound(
        std::begin(DuplicatePairs), std::end(DuplicatePairs), DuplicatePair{character, mark, 0},
        [](const DuplicatePair& a, const DuplicatePair& b) {
            return a.character != b.character ? a.character < b.character : a.mark < b.mark;
        });
    if (found == std::end(DuplicatePairs) || found->character != character || found->mark != mark) {
        return NoForm;
    }
    return found->bytes;
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

QString decode(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    // Bytes never yield more units than their number, so the buffer never grows while written.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* const begin = text.data();
    QChar* out = begin;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = in + bytes.size();
    while (in != end) {
        const unsigned byte = *in;
        if (const char16_t ch = tables.singleByte[byte]; ch != 0) {
            *out++ = QChar(ch);
            ++in;
            continue;
        }
        if (end - in > 1) {
            if (const std::uint32_t units = tables.pairUnits[byte << 8 | in[1]]; units != 0) {
                // Both units are written without a branch; a unit of two bytes has room for two.
                out[0] = QChar(static_cast<char16_t>(units));
                out[1] = QChar(static_cast<char16_t>(units >> 16));
                out += units > 0xFFFF ? 2 : 1;
                in += 2;
                continue;
            }
        }
        *out++ = QChar(static_cast<char16_t>(RawByteBase + byte));
        ++in;
    }
    const qsizetype length = out - begin;
    text.resize(length);
    // Double-byte text leaves up to half the buffer unused; a 64 MB answer should not keep it.
    if (length < text.capacity() - text.capacity() / 4) {
        text.squeeze();
    }
    return text;
}

ByteText encode(QStringView text) {
    ByteText bytes;
    if (text.isEmpty()) {
        return bytes;
    }
    // Every unit yields at most two bytes.
    bytes.resize(static_cast<std::size_t>(text.size()) * 2);
    char* const begin = bytes.data();
    char* out = begin;
    const char16_t* in = text.utf16();
    const char16_t* const end = in + text.size();
    while (in != end) {
        const char16_t unit = *in++;
        const std::uint16_t form = tables.unitBytes[unit];
        if (form < 0x100) {
            *out++ = static_cast<char>(form);
        } else if (form != NoForm) {
            *out++ = static_cast<char>(form >> 8);
            *out++ = static_cast<char>(form & 0xFF);
        } else if (const std::uint16_t duplicate =
                       out - begin >= 2 ? markedDuplicate(in[-2], unit) : NoForm;
                   duplicate != NoForm) {
            // The character before was written as its canonical pair; both are two bytes.
            out[-2] = static_cast<char>(duplicate >> 8);
            out[-1] = static_cast<char>(duplicate & 0xFF);
        } else {
            // A surrogate pair is one character and gets one "?"; so does a mark anywhere else
            // than after the character of its duplicate, as Windows saves any variation selector.
            if (isHighSurrogate(unit) && in != end && isLowSurrogate(*in)) {
                ++in;
            }
            *out++ = '?';
        }
    }
    const auto length = static_cast<std::size_t>(out - begin);
    bytes.resize(length);
    if (length < bytes.capacity() - bytes.capacity() / 4) {
        bytes.shrink_to_fit();
    }
    return bytes;
}

UnitText viewUnit(unsigned unit) {
    if (unit < 0x100) {
        const char16_t ch = tables.singleByte[unit];
        return {ch != 0 ? ch : static_cast<char16_t>(RawByteBase + unit), 0};
    }
    const std::uint32_t units = tables.pairUnits[unit & 0xFFFF];
    if (units == 0) {
        return {static_cast<char16_t>(RawByteBase + (unit >> 8 & 0xFF)),
                static_cast<char16_t>(RawByteBase + (unit & 0xFF))};
    }
    const auto second = static_cast<char16_t>(units >> 16);
    const bool placeholder = second >= RawByteBase && second <= RawByteBase + 0xFF;
    return {static_cast<char16_t>(units), placeholder ? second : char16_t{0}};
}

namespace {

// Calls f(unit) for each unit of the bytes, in order.
template <typename F> void forEachUnit(std::string_view bytes, F&& f) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = in + bytes.size();
    while (in != end) {
        if (end - in > 1 && tables.singleByte[*in] == 0 &&
            tables.pairUnits[*in << 8 | in[1]] != 0) {
            f(static_cast<unsigned>(*in << 8 | in[1]));
            in += 2;
        } else {
            f(static_cast<unsigned>(*in));
            ++in;
        }
    }
}

// The units as text, each placeholder given to `raw` to replace.
template <typename R> QString unitsText(std::string_view bytes, R&& raw) {
    // A unit never yields more UTF-16 units than it has bytes.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    const auto put = [&](char16_t ch) {
        *out++ = QChar(ch >= RawByteBase && ch <= RawByteBase + 0xFF ? raw(ch) : ch);
    };
    forEachUnit(bytes, [&](unsigned unit) {
        const UnitText shown = viewUnit(unit);
        put(shown.first);
        if (shown.second != 0) {
            put(shown.second);
        }
    });
    text.resize(out - text.constData());
    return text;
}

} // namespace

QString viewText(std::string_view bytes) {
    return unitsText(bytes, [](char16_t placeholder) { return placeholder; });
}

QString plainText(std::string_view bytes) {
    return unitsText(bytes, [](char16_t) { return char16_t{0xFFFD}; });
}

} // namespace cp932
