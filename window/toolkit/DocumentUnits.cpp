// SPDX-License-Identifier: MIT
#include "window/toolkit/DocumentUnits.h"

#include "window/toolkit/Cp932Codec.h"

namespace toolkit {

// Builds the same per-byte lead and trail kinds as the header's ByteKinds, but only on the first
// call, into a function-local static that C++ initialises once even across threads; the returned
// reference stays valid for the whole run.
const std::array<unsigned char, 256>& byteKinds() {
    static const std::array<unsigned char, 256> kinds = [] {
        std::array<unsigned char, 256> table{};
        for (unsigned byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            table[byte] = static_cast<unsigned char>((cp932::isLeadByte(c) ? LeadKind : 0) |
                                                     (cp932::isTrailByte(c) ? TrailKind : 0));
        }
        return table;
    }();
    return kinds;
}

} // namespace toolkit
