// SPDX-License-Identifier: MIT
#include "window/toolkit/LineColumns.h"

#include "window/toolkit/DocumentUnits.h"
#include "window/toolkit/UnitWidths.h"

#include <algorithm>
#include <limits>

namespace {

// Passed to walk as x, this sets no limit on x, so only the offset stops the walk.
constexpr double Beyond = std::numeric_limits<double>::infinity();

// A unit below 0x100 takes one byte and any other takes two; walk and caretAt move offsets on by
// this.
std::size_t unitBytes(unsigned unit) {
    return unit < 0x100 ? 1 : 2;
}

} // namespace

LineColumns::LineColumns(const ByteDocument& document, UnitWidths& widths)
    : document_(document), widths_(widths) {}

void LineColumns::clear() {
    kept_.clear();
}

void LineColumns::edited(std::size_t from, std::size_t removed, std::size_t inserted) {
    // Lines are tested against the end of the removed range in the old offsets.
    const std::size_t removedEnd = from + removed;
    std::erase_if(kept_, [&](Checkpoints& line) {
        // A line starting past the removed bytes moves by inserted minus removed. For example,
        // with from 10, removed 5 and inserted 8, a line at 100 moves to 103.
        if (line.start > removedEnd) {
            // Bytes before the line changed, not the line: it moves as a whole.
            const auto shift = [&](std::size_t offset) { return offset - removed + inserted; };
            line.start = shift(line.start);
            line.end = shift(line.end);
            for (Point& point : line.points)
                point.offset = shift(point.offset);
            return false;
        }
        // An edit right at its beginning may move where the line begins (an LF after a lone CR).
        if (line.start >= from)
            return true;
        // A complete line that ends before the edit is untouched.
        if (line.complete && from > line.end)
            return false;
        // The line itself changed from `from` on; a checkpoint before it still stands, as a unit
        // boundary depends on the bytes before it alone.
        std::erase_if(line.points, [from](const Point& point) { return point.offset >= from; });
        // kept.end and kept.width are now stale; before measures on from the last point left.
        line.complete = false;
        return false;
    });
}

LineColumns::Checkpoints* LineColumns::find(std::size_t start) {
    // A linear search, over at most KeptLines entries.
    for (Checkpoints& line : kept_) {
        if (line.start == start)
            return &line;
    }
    return nullptr;
}

LineColumns::Checkpoints& LineColumns::checkpointsOf(Line line) {
    Checkpoints* found = find(line.start);
    if (found == nullptr) {
        // The least recently used entry goes, the one with the lowest stamp.
        if (kept_.size() >= KeptLines) {
            kept_.erase(std::min_element(
                kept_.begin(), kept_.end(),
                [](const Checkpoints& a, const Checkpoints& b) { return a.used < b.used; }));
        }
        Checkpoints fresh;
        fresh.start = line.start;
        // Every entry starts with the line's beginning at x 0, so points.back() always exists.
        fresh.points.push_back({line.start, 0});
        kept_.push_back(std::move(fresh));
        // The pointer is taken after the erase and the push_back. The reference returned lasts
        // until kept_ next changes.
        found = &kept_.back();
    }
    // The stamp grows with each lookup, so a higher value means more recent use.
    found->used = ++uses_;
    return *found;
}

// The walk stops before a unit that starts at or past offset, or whose end would pass x, and
// returns where that unit begins. For example, with x 10 and units 4 wide, it takes two units and
// stops at x 8, since the third would end at 12.
LineColumns::Point LineColumns::walk(Point from, Line line, std::size_t offset, double x) {
    Point at = from;
    toolkit::forEachUnit(document_, from.offset, line.end,
                         [&](std::size_t unitOffset, unsigned unit) {
                             if (unitOffset >= offset)
                                 return false;
                             const double next = widths_.advance(at.x, unit);
                             if (next > x)
                                 return false;
                             at = {unitOffset + unitBytes(unit), next};
                             return true;
                         });
    return at;
}

std::optional<LineColumns::Point> LineColumns::before(Line line, Goal goal, double target,
                                                      Budget& budget) {
    const std::size_t length = line.end - line.start;
    // A short line is walked from its start every time. It is charged its length but never fails,
    // even with no budget left.
    if (length <= CheckpointBytes) {
        budget.bytes -= std::min(budget.bytes, length);
        return Point{line.start, 0};
    }
    Checkpoints& kept = checkpointsOf(line);
    const auto beyond = [&](const Point& point) {
        return goal == Goal::Offset ? static_cast<double>(point.offset) > target : point.x > target;
    };
    if (!kept.complete && !beyond(kept.points.back())) {
        // Measures on from the last checkpoint until one lies beyond the goal.
        const std::size_t from = kept.points.back().offset;
        double x = kept.points.back().x;
        // The next checkpoint goes at the first unit boundary at or after this offset. With
        // two-byte units, that can be one byte later.
        std::size_t next = from + CheckpointBytes;
        bool passed = false;
        bool spent = false;
        const std::size_t reached =
            toolkit::forEachSlice(document_, from, line.end,
                                  [&](std::size_t offset, const unsigned char* bytes,
                                      std::size_t walk, std::size_t size) {
                                      std::size_t at = 0;
                                      while (at < walk) {
                                          if (offset + at >= next) {
                                              kept.points.push_back({offset + at, x});
                                              passed = beyond(kept.points.back());
                                              // Only bytes measured in this call count against the
                                              // budget.
                                              spent = offset + at - from >= budget.bytes;
                                              if (passed || spent)
                                                  return at;
                                              next = offset + at + CheckpointBytes;
                                          }
                                          const UnitWidths::Walked walked = widths_.walk(
                                              bytes, at, std::min(walk, next - offset), size, x);
                                          at = walked.at;
                                          x = walked.x;
                                      }
                                      return at;
                                  });
        budget.bytes -= std::min(budget.bytes, reached - from);
        // Neither the goal nor the budget stopped it, so the line was measured to its end.
        if (!passed && !spent) {
            kept.complete = true;
            kept.end = line.end;
            kept.width = x;
        } else if (!passed) {
            // The budget ran out first. The checkpoints made so far are kept, so a later call goes
            // on from them.
            return std::nullopt;
        }
    }
    // Points are appended in rising offset order, so the point before the first one beyond the
    // target is the nearest one at or before it.
    const auto after = std::upper_bound(
        kept.points.begin(), kept.points.end(), target, [&](double value, const Point& point) {
            return goal == Goal::Offset ? value < static_cast<double>(point.offset)
                                        : value < point.x;
        });
    // A target before every point, such as a negative x, falls back to the line's beginning.
    return after == kept.points.begin() ? kept.points.front() : *(after - 1);
}

std::optional<double> LineColumns::x(Line line, std::size_t offset, Budget& budget) {
    const std::optional<Point> from =
        before(line, Goal::Offset, static_cast<double>(offset), budget);
    if (!from)
        return std::nullopt;
    // From the checkpoint, the walk has no x limit and runs up to offset.
    return walk(*from, line, offset, Beyond).x;
}

std::optional<LineColumns::Point> LineColumns::unitAt(Line line, double x, Budget& budget) {
    const std::optional<Point> from = before(line, Goal::X, x, budget);
    if (!from)
        return std::nullopt;
    // Bounded by x alone, the walk ends at the line's end when x lies beyond the line.
    return walk(*from, line, line.end, x);
}

std::optional<LineColumns::Point> LineColumns::caretAt(Line line, double x, Budget& budget) {
    std::optional<Point> unit = unitAt(line, x, budget);
    if (!unit)
        return std::nullopt;
    // Only the unit after the covering one is looked at. For example, with a unit from x 8 to 12
    // and a click at 11, the click is 3 past the start and 1 short of the end, so the caret goes
    // after the unit.
    toolkit::forEachUnit(document_, unit->offset, line.end, [&](std::size_t offset, unsigned code) {
        const double next = widths_.advance(unit->x, code);
        if (x - unit->x > next - x)
            unit = Point{offset + unitBytes(code), next};
        return false;
    });
    return unit;
}

double LineColumns::width(Line line) {
    const std::size_t length = line.end - line.start;
    if (length <= CheckpointBytes)
        return walk({line.start, 0}, line, line.end, Beyond).x;
    if (const Checkpoints* kept = find(line.start)) {
        if (kept->complete && kept->end == line.end)
            return kept->width;
        const Point last = kept->points.back();
        if (last.offset > line.start) {
            // For example, with the last point 8192 bytes in at x 40960, that is 5 per byte; a
            // line of 20000 bytes is then estimated at 40960 + 5 × 11808 = 100000.
            const double perByte = last.x / static_cast<double>(last.offset - line.start);
            return last.x + perByte * static_cast<double>(line.end - last.offset);
        }
    }
    // With nothing measured, the estimate is the width of 'x' times the line's byte count.
    return widths_.advance(0, 'x') * static_cast<double>(length);
}

LineColumns::Point LineColumns::knownBefore(Line line, std::size_t offset) {
    // Short lines never have entries; this call measures nothing, spends no budget and creates no
    // entry.
    const Checkpoints* kept = line.end - line.start > CheckpointBytes ? find(line.start) : nullptr;
    if (kept == nullptr)
        return {line.start, 0};
    const auto after = std::upper_bound(
        kept->points.begin(), kept->points.end(), offset,
        [](std::size_t value, const Point& point) { return value < point.offset; });
    return after == kept->points.begin() ? kept->points.front() : *(after - 1);
}
