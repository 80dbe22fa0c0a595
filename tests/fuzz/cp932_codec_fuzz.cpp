// SPDX-License-Identifier: MIT
// Any bytes through the code page 932 codec: decode then encode gives them back, and every
// two-byte unit shows on its own, as one visible character (followed at most by the invisible
// mark of a duplicate) or as the placeholders of its two bytes, whatever surrounds it.

#include "window/toolkit/Cp932Codec.h"

#include <QChar>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool isLeadByte(unsigned byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool isTrailByte(unsigned byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

QChar placeholder(unsigned byte) {
    return QChar(static_cast<char16_t>(cp932::RawByteBase + byte));
}

bool isVariationSelector(QChar ch) {
    return ch.unicode() >= 0xFE00 && ch.unicode() <= 0xFE0F;
}

bool isVisibleCharacter(QChar ch) {
    const bool isPlaceholder =
        ch.unicode() >= cp932::RawByteBase && ch.unicode() < cp932::RawByteBase + 256;
    return !isPlaceholder && !ch.isSurrogate() && !isVariationSelector(ch) &&
           (ch.isPrint() || ch.category() == QChar::Other_PrivateUse);
}

bool showsAsOneCharacter(const QString& text) {
    return (text.size() == 1 || (text.size() == 2 && isVariationSelector(text[1]))) &&
           isVisibleCharacter(text[0]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString text = cp932::decode(bytes);
    require(cp932::encode(text) == bytes);

    QString unitByUnit;
    for (std::size_t i = 0; i < size;) {
        const bool pair = isLeadByte(data[i]) && i + 1 < size && isTrailByte(data[i + 1]);
        const std::size_t length = pair ? 2 : 1;
        const QString shown = cp932::decode(bytes.substr(i, length));
        if (pair) {
            require(showsAsOneCharacter(shown) ||
                    shown == QString(placeholder(data[i])) + placeholder(data[i + 1]));
        } else {
            require(shown.size() == 1 && !isVariationSelector(shown[0]));
        }
        unitByUnit += shown;
        i += length;
    }
    require(unitByUnit == text);

    // The same bytes as UTF-16 text, as a user may type or paste it: encoding never fails, and
    // what it saves reads back as the same bytes.
    QString typed(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(typed.data(), data, size / 2 * 2);
    const ByteText saved = cp932::encode(typed);
    require(saved.size() <= size);
    require(cp932::encode(cp932::decode(saved)) == saved);
    return 0;
}
