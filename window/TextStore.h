// SPDX-License-Identifier: MIT
#pragma once
// Bytes that only grow, with the places where their lines begin: a received answer, an opened
// file, or the bytes an edit adds. Both are kept in fixed blocks that never move, so a reader
// may keep using what was appended while more is appended after it (also from another thread,
// once it has learnt the size and line count at a point where both threads meet).
//
// CR LF, a lone CR and a lone LF each end a line, also when a CR and its LF arrive in two
// appends. The line index costs 4 bytes per line.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class TextStore {
public:
    // The most bytes one store holds: 2 GiB.
    static constexpr std::size_t MaxBytes = std::size_t{2} * 1024 * 1024 * 1024;

    TextStore();
    ~TextStore();
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    // Adds bytes at the end and indexes their lines. Throws std::bad_alloc when memory runs
    // out or MaxBytes would be passed; the store is then as it was before the call.
    void append(std::string_view bytes);

    std::size_t size() const;
    // Lines begun so far: 1 for an empty store; a break at the very end begins an empty last
    // line. A CR at the end counts as a break already; an LF appended next joins it.
    std::size_t lineCount() const;
    // Where line `line` (0-based, < lineCount()) begins.
    std::size_t lineStart(std::size_t line) const;
    // The line that holds `offset` (<= size()); a break belongs to the line it ends.
    std::size_t lineOf(std::size_t offset) const;

    // The breaks by where they begin (at the CR of a CR LF), which an LF appended later never
    // changes: break `index` (< lineCount() - 1) begins at breakStart(index), and
    // breaksBefore(offset) of them begin before `offset`.
    std::size_t breakStart(std::size_t index) const;
    std::size_t breaksBefore(std::size_t offset) const;

    char at(std::size_t offset) const;
    // Calls f(std::string_view) for the bytes from `from` to `to`, in order, a block at a time.
    template <typename F> void forEachSpan(std::size_t from, std::size_t to, F&& f) const;
    // The bytes from `from` to `to` as one string. Throws std::bad_alloc.
    std::string copy(std::size_t from, std::size_t to) const;

private:
    struct Blocks;
    struct Starts;
    std::string_view span(std::size_t from, std::size_t to) const; // within one block
    std::unique_ptr<Blocks> blocks_;
    std::unique_ptr<Starts> starts_;
};

template <typename F> void TextStore::forEachSpan(std::size_t from, std::size_t to, F&& f) const {
    while (from < to) {
        const std::string_view part = span(from, to);
        f(part);
        from += part.size();
    }
}
