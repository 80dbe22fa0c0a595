// SPDX-License-Identifier: MIT
#pragma once
// Where the units of a document's lines stand across the result view, for its font: the x of a
// byte offset and the offset at an x. A line is measured from its beginning; a long one keeps
// checkpoints (offset, x) every CheckpointBytes as far as it has been measured, so that placing
// the caret or painting anywhere in a line of a hundred megabytes measures one checkpoint's
// span once the line is known, and the first look far into it is done a budget at a time.

#include "window/ByteDocument.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class UnitWidths;

class LineColumns {
public:
    static constexpr std::size_t CheckpointBytes = 4096;
    // Long lines whose checkpoints are kept.
    static constexpr std::size_t KeptLines = 256;

    // A line's text: from its first byte to its break or the end of the text.
    struct Line {
        std::size_t start = 0;
        std::size_t end = 0;
    };
    // A place between units and its x from the line's beginning.
    struct Point {
        std::size_t offset = 0;
        double x = 0;
    };
    // Bytes that calls may still measure beyond what is known; a call on a long line that would
    // need more returns nothing, after measuring as much as it could. A line no longer than
    // CheckpointBytes is always measured whole.
    struct Budget {
        std::size_t bytes = 0;
    };

    LineColumns(const ByteDocument& document, UnitWidths& widths);

    // Everything measured goes: another text or another font.
    void clear();
    // The bytes from `from` on, `removed` of them, were replaced by `inserted` bytes.
    void edited(std::size_t from, std::size_t removed, std::size_t inserted);

    // The x of `offset`, a place between units of the line.
    std::optional<double> x(Line line, std::size_t offset, Budget& budget);
    // The unit that covers x: where it begins; the line's end where x lies beyond the line.
    std::optional<Point> unitAt(Line line, double x, Budget& budget);
    // Where a click at x puts the caret: the nearer side of the unit that covers x.
    std::optional<Point> caretAt(Line line, double x, Budget& budget);
    // The line's width when it is known; otherwise an estimate from the part measured so far.
    double width(Line line);

    // A place between units at or before `offset` (when the line is long, the nearest one known),
    // for walking the line's units from there.
    Point knownBefore(Line line, std::size_t offset);

private:
    struct Checkpoints {
        std::size_t start = 0;
        // The line's end once measured to it; points[0] is the line's beginning.
        std::size_t end = 0;
        bool complete = false;
        double width = 0;
        std::vector<Point> points;
        std::uint64_t used = 0;
    };
    enum class Goal { Offset, X };

    // The known point nearest before the goal, measuring the line toward it as the budget lets.
    std::optional<Point> before(Line line, Goal goal, double target, Budget& budget);
    Checkpoints& checkpointsOf(Line line);
    Checkpoints* find(std::size_t start);
    // Walks the units from `from` while the next one starts before `offset` and ends at or before
    // x.
    Point walk(Point from, Line line, std::size_t offset, double x);

    const ByteDocument& document_;
    UnitWidths& widths_;
    std::vector<Checkpoints> kept_;
    std::uint64_t uses_ = 0;
};
