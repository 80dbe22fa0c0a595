#include "window/toolkit/Cp932Codec.h"

#include <array>
#include <cstdint>

namespace cp932 {
namespace {

#include "window/toolkit/Cp932Table.inc"

// Encode table value for a character that code page 932 cannot express; no byte pair is
// 0xFFFF because 0xFF is never a lead byte.
constexpr std::uint16_t NoForm = 0xFFFF;

struct Tables {
    std::array<char16_t, 256> singleByte{};
    std::array<char16_t, 65536> bytePair{}; // indexed by lead << 8 | trail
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
    for (int row = 0; row < LeadByteCount; ++row) {
        for (int column = 0; column < TrailByteCount; ++column) {
            const char16_t ch = DoubleByteChars[row][column];
            if (ch == 0) {
                continue;
            }
            const auto pair =
                static_cast<std::uint16_t>(leadByteAt(row) << 8 | trailByteAt(column));
            tables.bytePair[pair] = ch;
            tables.unitBytes[ch] = pair;
        }
    }
    return tables;
}

constexpr Tables tables = buildTables();

static_assert(tables.unitBytes[0x5C] == 0x5C && tables.unitBytes[0x7E] == 0x7E);
static_assert(tables.bytePair[0xEEE0] == 0 && tables.unitBytes[0x9AD9] == 0xFBFC);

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
    // Every byte yields at most one unit, so the buffer never grows while it is written.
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
            if (const char16_t ch = tables.bytePair[byte << 8 | in[1]]; ch != 0) {
                *out++ = QChar(ch);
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
        } else {
            // A surrogate pair is one character and gets one "?".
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

namespace {

// The lead bytes are the rows of the double-byte table.
constexpr std::array<bool, 256> leadBytes = [] {
    std::array<bool, 256> lead{};
    for (int row = 0; row < LeadByteCount; ++row) {
        lead[leadByteAt(row)] = true;
    }
    return lead;
}();

} // namespace

bool isLeadByte(char byte) {
    return leadBytes[static_cast<unsigned char>(byte)];
}

} // namespace cp932
