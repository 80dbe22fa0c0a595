// SPDX-License-Identifier: MIT
#include "window/toolkit/Words.h"

#include "window/toolkit/Cp932Codec.h"
#include "window/toolkit/DocumentUnits.h"

#include <QChar>

namespace toolkit {

UnitKind kindOf(unsigned unit) {
    const cp932::UnitText shown = cp932::viewUnit(unit);
    const char32_t ch = shown.first;
    if (ch >= cp932::RawByteBase && ch <= cp932::RawByteBase + 0xFF)
        return UnitKind::Raw;
    if (ch == ' ' || ch == '\t' || ch == 0x3000)
        return UnitKind::Blank;
    if (ch >= 0x3041 && ch <= 0x309F)
        return UnitKind::Hiragana;
    if ((ch >= 0x30A0 && ch <= 0x30FF) || (ch >= 0xFF66 && ch <= 0xFF9F))
        return UnitKind::Katakana;
    if ((ch >= 0x3005 && ch <= 0x3007) || (ch >= 0x3400 && ch <= 0x9FFF) ||
        (ch >= 0xF900 && ch <= 0xFAFF))
        return UnitKind::Kanji;
    if (ch == '_' || QChar::isLetterOrNumber(ch))
        return UnitKind::Letters;
    return UnitKind::Other;
}

namespace {

std::size_t unitBytes(unsigned unit) {
    return unit < 0x100 ? 1 : 2;
}

} // namespace

ByteRange wordAt(const ByteDocument& document, std::size_t from, std::size_t offset,
                 std::size_t end) {
    ByteRange run{from, from};
    UnitKind runKind = UnitKind::Blank;
    bool found = false;
    forEachUnit(document, from, end, [&](std::size_t at, unsigned unit) {
        const UnitKind kind = kindOf(unit);
        // A new run begins at each change of kind, and at the first unit even when it is blank,
        // since runKind starts as Blank. Once a run has reached past offset, the next change ends
        // the walk. For "ab cd" with offset 3: "ab" ends at 2 and blank ends at 3, neither past 3,
        // so "cd" gives [3,5).
        if (kind != runKind || at == from) {
            if (found)
                return false;
            run.from = at;
            runKind = kind;
        }
        // Units below 0x100 are one byte, others two, so run.to is the byte just past this unit.
        run.to = at + unitBytes(unit);
        found = found || run.to > offset;
        return true;
    });
    return run;
}

std::size_t nextWordStart(const ByteDocument& document, std::size_t offset, std::size_t end) {
    bool first = true;
    bool blanks = false;
    UnitKind word = UnitKind::Blank;
    return forEachUnit(document, offset, end, [&](std::size_t, unsigned unit) {
        const UnitKind kind = kindOf(unit);
        if (first) {
            first = false;
            word = kind;
        }
        blanks = blanks || kind == UnitKind::Blank;
        // The walk goes on over the first run and over blanks. It stops at the first unit that
        // follows a blank or differs from the first unit's kind.
        return kind == UnitKind::Blank || (!blanks && kind == word);
    });
}

std::size_t previousWordStart(const ByteDocument& document, std::size_t from, std::size_t offset) {
    std::size_t runStart = from;
    std::size_t wordStart = from;
    UnitKind runKind = UnitKind::Blank;
    forEachUnit(document, from, offset, [&](std::size_t at, unsigned unit) {
        const UnitKind kind = kindOf(unit);
        if (kind != runKind || at == from) {
            runStart = at;
            runKind = kind;
        }
        // Blanks never move wordStart, so blanks before offset leave it at the last non-blank run,
        // or at from.
        if (kind != UnitKind::Blank)
            wordStart = runStart;
        return true;
    });
    return wordStart;
}

} // namespace toolkit
