// SPDX-License-Identifier: MIT
#pragma once
// Words of the result view's text, for a double click and Ctrl with the arrows: a word is a run
// of units of one kind within a line (letters and digits, hiragana, katakana, kanji, blanks,
// bytes without a character, anything else).

#include "window/ByteDocument.h"

#include <cstddef>

namespace toolkit {

enum class UnitKind { Blank, Letters, Hiragana, Katakana, Kanji, Raw, Other };
UnitKind kindOf(unsigned unit);

struct ByteRange {
    std::size_t from = 0;
    std::size_t to = 0;
};

// Each walks the units from `from`, a place between units of the line at or before `offset`,
// to no further than `end`, the line's end.

// The word that holds the unit at `offset`; at the line's end, the word before it.
ByteRange wordAt(const ByteDocument& document, std::size_t from, std::size_t offset,
                 std::size_t end);
// Where the next word begins after `offset`, blanks skipped; the line's end when none does.
std::size_t nextWordStart(const ByteDocument& document, std::size_t offset, std::size_t end);
// Where the word before `offset` begins, blanks skipped; `from` when none does.
std::size_t previousWordStart(const ByteDocument& document, std::size_t from, std::size_t offset);

} // namespace toolkit
