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

// Calls f(offset, unit) for each unit of the bytes from `from` (where a unit begins) to `to`,
// until f returns false; a lead byte just before `to` is a unit of its own. Returns where it
// stopped: the offset of the unit f refused, or `to`. Throws std::bad_alloc.
template <typename F>
std::size_t forEachUnit(const ByteDocument& document, std::size_t from, std::size_t to, F&& f) {
    constexpr std::size_t SliceBytes = 64 * 1024;
    const std::array<unsigned char, 256>& kinds = ByteKinds;
    std::string slice;
    while (from < to) {
        // One byte more than the slice, for the trail of a lead byte at its end.
        const std::size_t nominal = std::min(to - from, SliceBytes);
        slice.clear();
        document.forEachSpan(from, from + std::min(to - from, nominal + 1),
                             [&slice](std::string_view span) { slice.append(span); });
        const auto* const bytes = reinterpret_cast<const unsigned char*>(slice.data());
        const std::size_t size = slice.size();
        std::size_t at = 0;
        while (at < nominal) {
            const unsigned byte = bytes[at];
            if ((kinds[byte] & LeadKind) != 0 && at + 1 < size &&
                (kinds[bytes[at + 1]] & TrailKind) != 0) {
                if (!f(from + at, byte << 8 | bytes[at + 1]))
                    return from + at;
                at += 2;
            } else {
                if (!f(from + at, byte))
                    return from + at;
                ++at;
            }
        }
        from += at;
    }
    return to;
}

} // namespace toolkit
