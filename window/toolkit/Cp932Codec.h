#pragma once
// The one place where program byte text (code page 932) meets the toolkit's Unicode.
// Lossless: decode() followed by encode() gives back any byte sequence unchanged.

#include "window/ByteText.h"

#include <QString>
#include <QStringView>
#include <string_view>

namespace cp932 {

// Bytes that do not decode to a character that encodes back to the same bytes
// (zero bytes, undefined or truncated sequences, non-canonical duplicates) become
// visible placeholders U+F700 + byte, which encode() turns back into the byte.
QString decode(std::string_view bytes);

// A character with no code page 932 form becomes "?".
ByteText encode(QStringView text);

// Placeholder range used for raw bytes.
inline constexpr char16_t RawByteBase = 0xF700;

// Whether the byte starts a double-byte character when a byte follows it.
bool isLeadByte(char byte);

} // namespace cp932
