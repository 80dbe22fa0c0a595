// SPDX-License-Identifier: MIT
#pragma once
// Finds the CRs and LFs in a run of bytes: one memchr for each, each going further only once
// it was passed, so the bytes are read at memchr's pace whether breaks are rare or dense.

#include <cstring>
#include <string_view>

class BreakScan {
public:
    explicit BreakScan(std::string_view bytes)
        : end_(bytes.data() + bytes.size()), nextCr_(bytes.data()), nextLf_(bytes.data()) {
        nextCr_ = find(nextCr_, '\r');
        nextLf_ = find(nextLf_, '\n');
    }

    // The first CR or LF at or after `from`, or the end of the bytes.
    const char* next(const char* from) {
        if (nextCr_ < from)
            nextCr_ = find(from, '\r');
        if (nextLf_ < from)
            nextLf_ = find(from, '\n');
        return nextCr_ < nextLf_ ? nextCr_ : nextLf_;
    }
    const char* end() const { return end_; }

private:
    const char* find(const char* from, char byte) const {
        const void* found = std::memchr(from, byte, static_cast<std::size_t>(end_ - from));
        return found != nullptr ? static_cast<const char*>(found) : end_;
    }

    const char* end_;
    const char* nextCr_;
    const char* nextLf_;
};
