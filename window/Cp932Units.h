// SPDX-License-Identifier: MIT
#pragma once
// What one unit of code page 932 text is: a lead byte followed by a trail byte is one
// double-byte character; every other byte is a unit of its own, a lead byte without its trail
// too. For a caret, a CR LF is one unit as well: the line break.
//
// The caret functions read bytes through `byteAt(offset)` for offsets below `size`, so that
// text in pieces can be read where it lies.

#include <cstddef>

namespace cp932 {

constexpr bool isLeadByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

constexpr bool isTrailByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return (value >= 0x40 && value <= 0x7E) || (value >= 0x80 && value <= 0xFC);
}

// Where the unit that begins at `offset` (a unit boundary below `size`) ends.
template <typename ByteAt>
std::size_t unitEnd(const ByteAt& byteAt, std::size_t offset, std::size_t size) {
    if (offset + 1 >= size)
        return size;
    const char first = byteAt(offset);
    const char second = byteAt(offset + 1);
    const bool pair = first == '\r' ? second == '\n' : isLeadByte(first) && isTrailByte(second);
    return offset + (pair ? 2 : 1);
}

// The last unit boundary before `offset` (0 < offset <= size). The place right after a byte
// that is no lead byte is always a boundary, so only the run of lead bytes before `offset` is
// read, never the line from its start: the run's length tells how its bytes pair up.
template <typename ByteAt> std::size_t boundaryBefore(const ByteAt& byteAt, std::size_t offset) {
    const std::size_t last = offset - 1;
    if (last > 0 && byteAt(last) == '\n' && byteAt(last - 1) == '\r')
        return last - 1;
    std::size_t runStart = last;
    while (runStart > 0 && isLeadByte(byteAt(runStart - 1)))
        --runStart;
    // Lead bytes pair from the run's start on; with an odd number of them before `last`, the
    // last of them is the one that may take `last` as its trail.
    if ((last - runStart) % 2 == 1 && isTrailByte(byteAt(last)))
        return last - 1;
    return last;
}

// The unit boundary after `offset` (< size), also when `offset` lies inside a unit.
template <typename ByteAt>
std::size_t boundaryAfter(const ByteAt& byteAt, std::size_t offset, std::size_t size) {
    return unitEnd(byteAt, boundaryBefore(byteAt, offset + 1), size);
}

} // namespace cp932
