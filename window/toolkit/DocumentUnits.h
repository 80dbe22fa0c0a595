// SPDX-License-Identifier: MIT
#pragma once
// The units of a document's bytes as the result view takes them (see cp932::viewUnit), walked a
// slice at a time, so that a range of any size is read without copying it whole.

#include "window/ByteDocument.h"
#include "window/Cp932Units.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace toolkit {

// Per byte: LeadKind when it is a lead byte, TrailKind when it may follow one as its trail.
inline constexpr unsigned char LeadKind = 1;
inline constexpr unsigned char TrailKind = 2;
inline constexpr std::array<unsigned char, 256> ByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        kinds[byte] = static_cast<unsigned char>((cp932::isLeadByte(c) ? LeadKind : 0) |
                                                 (cp932::isTrailByte(c) ? TrailKind : 0));
    }
    return kinds;
}();

// Whether bytes[at] and the byte after it make a double-byte unit (`size` bytes are there).
inline bool startsPair(const unsigned char* bytes, std::size_t at, std::size_t size) {
    return (ByteKinds[bytes[at]] & LeadKind) != 0 && at + 1 < size &&
           (ByteKinds[bytes[at + 1]] & TrailKind) != 0;
}

// Hands the bytes from `from` (where a unit begins) to `to` to f a slice at a time, as
// f(offset, bytes, walk, size): bytes[0, size) lie at `offset`; f walks the units that begin
// before `walk` (the byte after them is there for the trail of a lead byte at its end, unless
// that is `to`) and returns where it stopped: past `walk` to go on, else to end the walk.
// Returns where the walk ended. Throws std::bad_alloc.
template <typename F>
std::size_t forEachSlice(const ByteDocument& document, std::size_t from, std::size_t to, F&& f) {
    constexpr std::size_t SliceBytes = 64 * 1024;
    std::string slice;
    while (from < to) {
        const std::size_t walk = std::min(to - from, SliceBytes);
        slice.clear();
        document.forEachSpan(from, from + std::min(to - from, walk + 1),
                             [&slice](std::string_view span) { slice.append(span); });
        const std::size_t walked =
            f(from, reinterpret_cast<const unsigned char*>(slice.data()), walk, slice.size());
        from += walked;
        if (walked < walk)
            return from;
    }
    return to;
}

// Calls f(offset, unit) for each unit of the bytes from `from` (where a unit begins) to `to`,
// until f returns false; a lead byte just before `to` is a unit of its own. Returns where it
// stopped: the offset of the unit f refused, or `to`. Throws std::bad_alloc.
template <typename F>
std::size_t forEachUnit(const ByteDocument& document, std::size_t from, std::size_t to, F&& f) {
    return forEachSlice(
        document, from, to,
        [&f](std::size_t offset, const unsigned char* bytes, std::size_t walk, std::size_t size) {
            std::size_t at = 0;
            while (at < walk) {
                const bool pair = startsPair(bytes, at, size);
                const unsigned unit = pair ? bytes[at] << 8 | bytes[at + 1] : unsigned{bytes[at]};
                if (!f(offset + at, unit))
                    return at;
                at += pair ? 2 : 1;
            }
            return at;
        });
}

} // namespace toolkit
