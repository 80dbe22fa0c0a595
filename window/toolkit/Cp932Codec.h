// SPDX-License-Identifier: MIT
#pragma once
// The one place where program byte text (code page 932) meets the toolkit's Unicode.
// Lossless: decode() followed by encode() gives back any byte sequence unchanged.

#include "window/ByteText.h"
#include "window/Cp932Units.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <string_view>

namespace cp932 {

// A lead byte followed by a trail byte is always one unit. An assigned pair shows as its
// character; a duplicate (a pair Windows shows as a character it saves as another pair) as the
// character followed by an invisible variation selector that tells encode() which pair it was.
// Bytes without a character of their own (zero bytes, bytes outside the code page, a lead byte
// without a trail byte, both bytes of an unassigned pair) become visible placeholders
// U+F700 + byte, which encode() turns back into the byte.
QString decode(std::string_view bytes);

// A character saves as Windows saves it, unless a duplicate's mark follows it. A character with
// no code page 932 form becomes "?", and so does a mark that follows anything else.
ByteText encode(QStringView text);

// Placeholder range used for raw bytes.
inline constexpr char16_t RawByteBase = 0xF700;

// The result view takes byte text a unit at a time (see Cp932Units.h). A unit as a number is
// the byte itself, or lead << 8 | trail.

// What a unit shows as in the result view: its character (a duplicate as its character alone,
// the view keeps the bytes themselves), or a placeholder for each byte without a character.
// `second` is 0 unless the unit shows as two placeholders.
struct UnitText {
    char16_t first;
    char16_t second;
};
UnitText viewUnit(unsigned unit);

// Byte text as the result view shows it: as decode() gives it, without the duplicates' marks.
QString viewText(std::string_view bytes);
// Byte text for other programs: its characters alone, U+FFFD for each byte without one.
QString plainText(std::string_view bytes);

} // namespace cp932
