// SPDX-License-Identifier: MIT
#include "window/TextStore.h"

#include "window/BreakScan.h"
#include "window/PageMapping.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t BlockBytes = std::size_t{1} << 20;
// With 1 MiB blocks this is 2048 blocks, and 2^31 / 2^16 gives 32768 chunks of 256 KiB each.
constexpr std::size_t BlockCount = TextStore::MaxBytes / BlockBytes;

// Break positions are below MaxBytes, so four bytes hold one.
constexpr std::size_t ChunkEntries = std::size_t{1} << 16;
constexpr std::size_t ChunkBytes = ChunkEntries * sizeof(std::uint32_t);
// Every break takes at least one byte.
constexpr std::size_t ChunkCount = TextStore::MaxBytes / ChunkEntries;

static_assert(TextStore::MaxBytes <= UINT32_MAX);

} // namespace

// The counts are atomic because a reader on another thread reads them while the writer
// publishes more; everything below a published count is written once and never again.
struct TextStore::Blocks {
    MappedArray<PageMapping> table{BlockCount};
    std::atomic<std::size_t> size{0};

    // The offset splits into a block index and a position: offset 3 MiB + 5 is byte 5 of block 3.
    char* byte(std::size_t offset) const {
        return static_cast<char*>(table[offset / BlockBytes].data()) + offset % BlockBytes;
    }
};

struct TextStore::Starts {
    MappedArray<PageMapping> chunks{ChunkCount};
    std::atomic<std::size_t> count{0};

    std::uint32_t* entry(std::size_t index) const {
        return static_cast<std::uint32_t*>(chunks[index / ChunkEntries].data()) +
               index % ChunkEntries;
    }
};

TextStore::TextStore() : blocks_(std::make_unique<Blocks>()), starts_(std::make_unique<Starts>()) {}

TextStore::~TextStore() = default;

void TextStore::append(std::string_view bytes) {
    const std::size_t oldSize = blocks_->size.load(std::memory_order_relaxed);
    // The size is compared with the room left, not summed with oldSize, so the check itself cannot
    // overflow.
    if (bytes.size() > MaxBytes - oldSize)
        throw std::bad_alloc();
    if (bytes.empty())
        return;
    const std::size_t newSize = oldSize + bytes.size();
    // These sizes are remembered so the catch below removes only what this call added.
    const std::size_t oldBlocks = blocks_->table.size();
    const std::size_t oldChunks = starts_->chunks.size();
    std::size_t count = starts_->count.load(std::memory_order_relaxed);
    // Nothing is published before the end, so undoing the new blocks and chunks is all a
    // failure needs.
    try {
        while (blocks_->table.size() * BlockBytes < newSize)
            blocks_->table.emplace_back(BlockBytes);
        for (std::size_t done = 0; done < bytes.size();) {
            const std::size_t at = oldSize + done;
            // Each part stops at the end of its block. With oldSize at 1 MiB − 2, five bytes are
            // copied as 2, then 3.
            const std::size_t part = std::min(bytes.size() - done, BlockBytes - at % BlockBytes);
            std::memcpy(blocks_->byte(at), bytes.data() + done, part);
            done += part;
        }

        BreakScan breaks(bytes);
        const char* const data = bytes.data();
        const char* const end = breaks.end();
        // An LF right after the CR that ended the last append is part of its break.
        const char* from = data;
        // data can be dereferenced because empty input returned above. Skipping the LF keeps a CR
        // LF split over two appends from counting as two breaks.
        if (oldSize > 0 && *blocks_->byte(oldSize - 1) == '\r' && *data == '\n')
            ++from;
        while (from < end) {
            const char* const found = breaks.next(from);
            if (found == end)
                break;
            // A chunk is mapped only when the next entry opens a chunk that does not exist yet.
            if (count % ChunkEntries == 0 && count / ChunkEntries == starts_->chunks.size())
                starts_->chunks.emplace_back(ChunkBytes);
            *starts_->entry(count++) = static_cast<std::uint32_t>(oldSize + (found - data));
            from = found + 1;
            // The LF of a pair within this append is skipped. A CR that ends the append leaves its
            // LF to the check at the next call.
            if (*found == '\r' && from < end && *from == '\n')
                ++from;
        }
    } catch (...) {
        while (blocks_->table.size() > oldBlocks)
            blocks_->table.pop_back();
        while (starts_->chunks.size() > oldChunks)
            starts_->chunks.pop_back();
        throw;
    }
    // Bytes and entries are all written before these release stores, so a reader that acquires a
    // count finds everything below it written.
    blocks_->size.store(newSize, std::memory_order_release);
    starts_->count.store(count, std::memory_order_release);
}

std::size_t TextStore::size() const {
    return blocks_->size.load(std::memory_order_acquire);
}

std::size_t TextStore::lineCount() const {
    // There is one line more than breaks: "a\nb" has one break and two lines, and an empty store
    // has one line.
    return starts_->count.load(std::memory_order_acquire) + 1;
}

std::size_t TextStore::breakStart(std::size_t index) const {
    return *starts_->entry(index);
}

std::size_t TextStore::breaksBefore(std::size_t offset) const {
    std::size_t low = 0;
    // This binary search finds the first break that begins at or after offset, and its index is
    // the count before it.
    std::size_t high = starts_->count.load(std::memory_order_acquire);
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (*starts_->entry(middle) < offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::size_t TextStore::lineStart(std::size_t line) const {
    if (line == 0)
        return 0;
    const std::size_t start = breakStart(line - 1);
    // A CR that ends the store counts as a lone break for now. Once an LF is appended, the line
    // starts after the pair.
    const bool crLf = at(start) == '\r' && start + 1 < size() && at(start + 1) == '\n';
    return start + (crLf ? 2 : 1);
}

std::size_t TextStore::lineOf(std::size_t offset) const {
    const std::size_t breaks = breaksBefore(offset);
    // Between the CR and the LF of a pair: still the line that pair ends.
    const bool insidePair =
        offset > 0 && offset < size() && at(offset) == '\n' && at(offset - 1) == '\r';
    return insidePair ? breaks - 1 : breaks;
}

char TextStore::at(std::size_t offset) const {
    return *blocks_->byte(offset);
}

std::string TextStore::copy(std::size_t from, std::size_t to) const {
    std::string bytes;
    bytes.reserve(to - from);
    forEachSpan(from, to, [&bytes](std::string_view part) { bytes.append(part); });
    return bytes;
}

std::string_view TextStore::span(std::size_t from, std::size_t to) const {
    const std::size_t within = from % BlockBytes;
    // The span is cut at the end of the block holding from, so forEachSpan calls span again for
    // the rest.
    return {blocks_->byte(from), std::min(to - from, BlockBytes - within)};
}
