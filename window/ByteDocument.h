// SPDX-License-Identifier: MIT
#pragma once
// The result view's text as code page 932 bytes: the bytes it was given (an answer or an
// opened file, shared, never copied) and the bytes edits added, joined by a list of pieces
// that each know their line breaks, so that finding a line stays O(log n) whatever was edited.
// Every byte stays as it came: zero bytes, lone lead bytes, unassigned and duplicate pairs.
//
// Offsets are byte offsets into the whole text. A line ends at CR LF, a lone CR or a lone LF,
// exactly as if the whole text were split at once (also where an edit puts a CR before an LF
// or takes away what stood between them). Lines are numbered from 0; a text always has at
// least one line; a break at the very end is followed by an empty last line.

#include "window/TextStore.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ByteDocument {
public:
    // An empty text.
    ByteDocument();
    ~ByteDocument();
    ByteDocument(ByteDocument&&) noexcept;
    ByteDocument& operator=(ByteDocument&&) noexcept;

    // The whole text becomes the first `size` bytes of `store`; undo history is dropped.
    void reset(std::shared_ptr<const TextStore> store, std::size_t size);
    // While nobody has edited since reset(): the text grows to the first `size` bytes of the
    // same store (more of a run's answer has arrived). Returns false, changing nothing, once
    // the text was edited.
    bool extend(std::size_t size);
    bool edited() const;

    std::size_t size() const;
    std::size_t lineCount() const;
    std::size_t lineStart(std::size_t line) const;
    // Where the line's text ends: at its break, or at the end of the text.
    std::size_t lineEnd(std::size_t line) const;
    std::size_t lineOf(std::size_t offset) const;

    // Characters: a lead byte with its trail byte is one unit, any other byte one unit of its
    // own (a lone lead byte too). Never inside a CR LF pair either: the break is one unit.
    std::size_t nextCharacter(std::size_t offset) const;
    std::size_t previousCharacter(std::size_t offset) const;

    // Bytes of the text. copy() throws std::bad_alloc.
    std::string copy(std::size_t from, std::size_t to) const;
    template <typename F> void forEachSpan(std::size_t from, std::size_t to, F&& f) const;

    // Edits, each one undo step unless it merges with the step before it (see below).
    // Throw std::bad_alloc, changing nothing, when memory runs out.
    // `typing`: consecutive typed insertions right after one another merge into one step,
    // as do consecutive Backspace/Delete deletions; other edits never merge.
    void replace(std::size_t from, std::size_t to, std::string_view bytes, bool typing = false);
    bool canUndo() const;
    // Undoes the last step and returns the range of the text it restored (from == to when it
    // only took bytes away), for the caller to select. As many steps as were made.
    struct Range {
        std::size_t from = 0;
        std::size_t to = 0;
    };
    Range undo();

    // A frozen copy of the text that another thread may read (save, copy) while this one is
    // edited further; cheap: it shares the stores and copies only the list of pieces.
    class Snapshot;
    Snapshot snapshot(std::size_t from, std::size_t to) const;

private:
    struct State;
    // Where bytes of the text lie: a run of one store.
    struct StorePart {
        const TextStore* store = nullptr;
        std::size_t from = 0;
        std::size_t to = 0;
    };
    // The run the bytes from `from` begin with, up to `to` at most.
    StorePart partAt(std::size_t from, std::size_t to) const;
    std::unique_ptr<State> state_;
};

// Reads like a document of its own; safe to read on one thread while the document it was
// taken from is edited on another.
class ByteDocument::Snapshot {
public:
    std::size_t size() const;
    // Calls f(std::string_view) for every byte, in order, a span at a time.
    template <typename F> void forEachSpan(F&& f) const;
    // The whole snapshot as one string. Throws std::bad_alloc.
    std::string copy() const;

private:
    friend class ByteDocument;
    // The stores are kept alive for the runs, which point into them.
    std::shared_ptr<const TextStore> original_;
    std::shared_ptr<const TextStore> added_;
    std::vector<StorePart> parts_;
    std::size_t size_ = 0;
};

template <typename F>
void ByteDocument::forEachSpan(std::size_t from, std::size_t to, F&& f) const {
    while (from < to) {
        const StorePart part = partAt(from, to);
        part.store->forEachSpan(part.from, part.to, f);
        from += part.to - part.from;
    }
}

template <typename F> void ByteDocument::Snapshot::forEachSpan(F&& f) const {
    for (const StorePart& part : parts_)
        part.store->forEachSpan(part.from, part.to, f);
}
