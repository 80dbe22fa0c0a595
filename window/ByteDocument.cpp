// SPDX-License-Identifier: MIT
#include "window/ByteDocument.h"

#include "window/Cp932Units.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Which store a piece reads from: the shared original bytes, or the store that inserted bytes are
// appended to.
enum class Source : bool { Original, Added };

// A run of the text that lies in one store. Its breaks are counted as if it stood alone,
// where a CR at its end is a break and an LF at its start is one too; where the piece before
// ends with that CR, the text joins the two into one break.
struct Piece {
    Source source = Source::Original;
    std::size_t start = 0;
    std::size_t length = 0;
    // The store's first break at or after `start`.
    std::size_t firstBreak = 0;
    // The piece's breaks counted as if it stood alone, so an LF at its start that the store pairs
    // with the CR before it is counted here as well.
    std::size_t breaks = 0;
    // Starts with an LF that the store counts with the CR before it, not as a break of its own.
    bool lfAfterStoreCr = false;
    bool startsWithLf = false;
    bool endsWithCr = false;

    // Where the piece lies in the text, set whenever the list changes.
    std::size_t offset = 0;
    // Breaks of the text in all earlier pieces, taken after joins.
    std::size_t breaksBefore = 0;
    // This piece's leading LF completes the CR that ends the piece before, so the pair counts
    // once, as the earlier piece's break.
    bool joined = false;

    std::size_t end() const { return start + length; }
    std::size_t textBreaks() const { return breaks - (joined ? 1 : 0); }
};

// Needs a length of at least one, since it reads the last byte; every caller passes a non-empty
// range. Example: store "a\r\nb", start 2, length 2: the store's break before 2 makes firstBreak
// 1, and breaksBefore(4) minus 1 is 0, but the LF at start follows a CR, so breaks is 1.
Piece makePiece(const TextStore& store, Source source, std::size_t start, std::size_t length) {
    Piece piece;
    piece.source = source;
    piece.start = start;
    piece.length = length;
    piece.firstBreak = store.breaksBefore(start);
    piece.startsWithLf = store.at(start) == '\n';
    piece.lfAfterStoreCr = piece.startsWithLf && start > 0 && store.at(start - 1) == '\r';
    piece.breaks =
        store.breaksBefore(start + length) - piece.firstBreak + (piece.lfAfterStoreCr ? 1 : 0);
    piece.endsWithCr = store.at(start + length - 1) == '\r';
    return piece;
}

// What an edit takes out, for its undo.
struct Removal {
    std::vector<Piece> pieces;
    std::size_t bytes = 0;
};

} // namespace

// Everything a document holds, behind one pointer so that reset can build a whole new state and
// swap it in.
struct ByteDocument::State {
    // Read only and shared, so snapshots can keep it alive; `added` is created on the first
    // insertion and only grows.
    std::shared_ptr<const TextStore> original;
    std::shared_ptr<TextStore> added;
    std::vector<Piece> pieces;
    std::size_t size = 0;
    std::size_t breaks = 0;
    bool edited = false;

    // An edit as undo needs it: `inserted` bytes now stand at `from`, where the pieces of
    // `removed` stood.
    struct Step {
        std::size_t from = 0;
        std::size_t inserted = 0;
        Removal removed;
    };
    std::vector<Step> steps;
    // The last step was typed and nothing came between: the next typed edit may join it.
    bool typingContinues = false;

    const TextStore& store(Source source) const {
        return source == Source::Added ? *added : *original;
    }
    const TextStore& store(const Piece& piece) const { return store(piece.source); }

    // Takes store positions; the whole range gives back the piece itself, so its counts are not
    // recomputed.
    Piece part(const Piece& piece, std::size_t from, std::size_t to) const {
        if (from == piece.start && to == piece.end())
            return piece;
        return makePiece(store(piece), piece.source, from, to - from);
    }

    // The piece that holds `offset` (< size).
    std::size_t pieceAt(std::size_t offset) const {
        // The first piece starting after offset; the one before it holds offset. Example: offsets
        // 0, 5, 9 and offset 5 give index 1. Needs a non-empty list sorted by offset, which adopt
        // keeps.
        const auto found = std::upper_bound(
            pieces.begin(), pieces.end(), offset,
            [](std::size_t value, const Piece& piece) { return value < piece.offset; });
        return static_cast<std::size_t>(found - pieces.begin()) - 1;
    }

    // Reads the text byte by byte near one place, looking a piece up only on leaving the last.
    class NearbyBytes {
    public:
        // Caches one piece and its store, mutable because reading is const; it points into the
        // list, so it must not outlive a change to it.
        explicit NearbyBytes(const State& state) : state_(state) {}
        char operator()(std::size_t offset) const {
            if (piece_ == nullptr || offset < piece_->offset ||
                offset >= piece_->offset + piece_->length) {
                piece_ = &state_.pieces[state_.pieceAt(offset)];
                store_ = &state_.store(*piece_);
            }
            return store_->at(piece_->start + (offset - piece_->offset));
        }

    private:
        const State& state_;
        mutable const Piece* piece_ = nullptr;
        mutable const TextStore* store_ = nullptr;
    };

    char byteAt(std::size_t offset) const {
        const Piece& piece = pieces[pieceAt(offset)];
        return store(piece).at(piece.start + (offset - piece.offset));
    }

    // Where the text's break `index` begins.
    std::size_t breakStart(std::size_t index) const {
        // The last piece whose breaksBefore is at most index holds that break: pieces before it
        // with the same count hold none of their own.
        const auto found = std::upper_bound(
            pieces.begin(), pieces.end(), index,
            [](std::size_t value, const Piece& piece) { return value < piece.breaksBefore; });
        const Piece& piece = *std::prev(found);
        // A joined piece's leading LF was counted by the piece before, so its own numbering starts
        // one later.
        std::size_t ownBreak = index - piece.breaksBefore + (piece.joined ? 1 : 0);
        // The store does not list an LF that follows its CR, so that own break is the piece's
        // first byte and the store's breaks shift down by one.
        if (piece.lfAfterStoreCr) {
            if (ownBreak == 0)
                return piece.offset;
            --ownBreak;
        }
        return piece.offset + (store(piece).breakStart(piece.firstBreak + ownBreak) - piece.start);
    }

    std::size_t breakEnd(std::size_t start) const {
        // Read through byteAt, so a CR and LF split across two pieces still make one two-byte
        // break.
        const bool crLf = byteAt(start) == '\r' && start + 1 < size && byteAt(start + 1) == '\n';
        return start + (crLf ? 2 : 1);
    }

    // How many of the text's breaks begin before `offset`.
    std::size_t breaksBefore(std::size_t offset) const {
        if (offset == 0)
            return 0;
        // The piece holding the byte before offset, so an offset at a piece's end stays in that
        // piece.
        const Piece& piece = pieces[pieceAt(offset - 1)];
        const std::size_t within = piece.start + (offset - piece.offset);
        // Adds the leading LF the store does not count and drops the joined one the piece before
        // already counted.
        return piece.breaksBefore + (store(piece).breaksBefore(within) - piece.firstBreak) +
               (piece.lfAfterStoreCr ? 1 : 0) - (piece.joined ? 1 : 0);
    }

    // The text from `from` to `to` becomes `inserted`; what it held goes to `removed`.
    // Allocates everything before it changes anything.
    struct Splice {
        std::vector<Piece> pieces;
        // Where the inserted pieces begin in the list.
        std::size_t insertedAt = 0;
    };
    // Const and working on copies, so a throw while building leaves the document unchanged. With
    // removed null, as undo passes, taken pieces are not collected.
    Splice spliced(std::size_t from, std::size_t to, const std::vector<Piece>& inserted,
                   Removal* removed) const {
        std::vector<Piece> result;
        // Two more for the halves of a piece that the range splits.
        result.reserve(pieces.size() + inserted.size() + 2);
        std::vector<Piece> taken;
        std::size_t index = 0;
        // Pieces ending at or before from stay whole; for a pure insertion at a piece boundary the
        // next loop enters nothing, so nothing is split.
        for (; index < pieces.size() && pieces[index].offset + pieces[index].length <= from;
             ++index)
            result.push_back(pieces[index]);
        std::vector<Piece> right;
        // Each piece reaching into the range gives up to three parts: bytes before from, the taken
        // bytes, bytes after to.
        for (; index < pieces.size() && pieces[index].offset < to; ++index) {
            const Piece& piece = pieces[index];
            const std::size_t startInText = piece.offset;
            const std::size_t endInText = piece.offset + piece.length;
            if (startInText < from)
                result.push_back(part(piece, piece.start, piece.start + (from - startInText)));
            const std::size_t takenFrom = std::max(from, startInText);
            const std::size_t takenTo = std::min(to, endInText);
            if (takenFrom < takenTo && removed != nullptr)
                taken.push_back(part(piece, piece.start + (takenFrom - startInText),
                                     piece.start + (takenTo - startInText)));
            if (to < endInText)
                right.push_back(part(piece, piece.start + (to - startInText), piece.end()));
        }
        const std::size_t insertedAt = result.size();
        result.insert(result.end(), inserted.begin(), inserted.end());
        result.insert(result.end(), right.begin(), right.end());
        result.insert(result.end(), pieces.begin() + static_cast<std::ptrdiff_t>(index),
                      pieces.end());
        if (removed != nullptr) {
            removed->pieces = std::move(taken);
            removed->bytes = to - from;
        }
        return {std::move(result), insertedAt};
    }

    // Places every piece in the text; cannot fail.
    void adopt(std::vector<Piece>& list) noexcept {
        // Recomputes every offset and count from the list's order, so joins are found again
        // wherever a CR-ending piece now meets an LF-starting one. After the swap the caller's
        // list holds the old pieces.
        std::size_t offset = 0;
        std::size_t breakCount = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Piece& piece = list[i];
            piece.offset = offset;
            piece.breaksBefore = breakCount;
            piece.joined = i > 0 && list[i - 1].endsWithCr && piece.startsWithLf;
            offset += piece.length;
            breakCount += piece.textBreaks();
        }
        pieces.swap(list);
        size = offset;
        breaks = breakCount;
    }

    // Reserves ahead, so the push_back in replace, made where nothing may throw any more, needs no
    // allocation.
    void makeRoomForStep() {
        if (steps.size() == steps.capacity())
            steps.reserve(std::max<std::size_t>(16, steps.capacity() * 2));
    }
};

ByteDocument::ByteDocument() : state_(std::make_unique<State>()) {}
ByteDocument::~ByteDocument() = default;
ByteDocument::ByteDocument(ByteDocument&&) noexcept = default;
ByteDocument& ByteDocument::operator=(ByteDocument&&) noexcept = default;

// Builds a fresh state and swaps it in, so a throw leaves the old document; history and the added
// store are dropped. A zero size gives no piece, as makePiece needs a byte.
void ByteDocument::reset(std::shared_ptr<const TextStore> store, std::size_t size) {
    auto fresh = std::make_unique<State>();
    std::vector<Piece> pieces;
    if (size > 0)
        pieces.push_back(makePiece(*store, Source::Original, 0, size));
    fresh->original = std::move(store);
    fresh->adopt(pieces);
    state_ = std::move(fresh);
}

// Lets an unedited document follow its original store as it grows by rebuilding its single piece
// to the new size; false once edited, or before any reset gave a store.
bool ByteDocument::extend(std::size_t size) {
    State& s = *state_;
    if (s.edited || !s.original)
        return false;
    std::vector<Piece> pieces;
    if (size > 0)
        pieces.push_back(makePiece(*s.original, Source::Original, 0, size));
    s.adopt(pieces);
    return true;
}

bool ByteDocument::edited() const {
    return state_->edited;
}

std::size_t ByteDocument::size() const {
    return state_->size;
}

std::size_t ByteDocument::lineCount() const {
    // One line more than breaks: an empty text has one line.
    return state_->breaks + 1;
}

std::size_t ByteDocument::lineStart(std::size_t line) const {
    // Line n begins right after break n-1, past both bytes of a CR-LF.
    return line == 0 ? 0 : state_->breakEnd(state_->breakStart(line - 1));
}

std::size_t ByteDocument::lineEnd(std::size_t line) const {
    return line < state_->breaks ? state_->breakStart(line) : state_->size;
}

std::size_t ByteDocument::lineOf(std::size_t offset) const {
    const State& s = *state_;
    const std::size_t breaks = s.breaksBefore(offset);
    const bool insidePair =
        offset > 0 && offset < s.size && s.byteAt(offset) == '\n' && s.byteAt(offset - 1) == '\r';
    return insidePair ? breaks - 1 : breaks;
}

std::size_t ByteDocument::nextCharacter(std::size_t offset) const {
    if (offset >= state_->size)
        return state_->size;
    // NearbyBytes lets the CP932 steps around one place look pieces up only when they cross into
    // another.
    return cp932::boundaryAfter(State::NearbyBytes(*state_), offset, state_->size);
}

std::size_t ByteDocument::previousCharacter(std::size_t offset) const {
    if (offset == 0)
        return 0;
    return cp932::boundaryBefore(State::NearbyBytes(*state_), std::min(offset, state_->size));
}

std::string ByteDocument::copy(std::size_t from, std::size_t to) const {
    std::string bytes;
    bytes.reserve(to - from);
    forEachSpan(from, to, [&bytes](std::string_view part) { bytes.append(part); });
    return bytes;
}

// Needs from below size; the part ends at to or at the end of the piece holding from, whichever
// comes first.
ByteDocument::StorePart ByteDocument::partAt(std::size_t from, std::size_t to) const {
    const State& s = *state_;
    const Piece& piece = s.pieces[s.pieceAt(from)];
    const std::size_t start = piece.start + (from - piece.offset);
    return {&s.store(piece), start,
            start + std::min(to - from, piece.length - (from - piece.offset))};
}

void ByteDocument::replace(std::size_t from, std::size_t to, std::string_view bytes, bool typing) {
    State& s = *state_;
    if (from == to && bytes.empty())
        return;

    // A typed edit may join the last step only when that step was typed too and nothing came
    // between.
    State::Step* const last =
        typing && s.typingContinues && !s.steps.empty() ? &s.steps.back() : nullptr;
    // Example: the last step inserted 3 bytes at 10; typing at 13 joins it, making 4 inserted
    // bytes.
    const bool continuesTyping =
        last != nullptr && from == to && last->inserted > 0 && from == last->from + last->inserted;
    // Example: the last step removed one byte at 10; removing 9..10 turns it into one step at 9
    // removing 2 bytes, the new byte first.
    const bool backspace =
        last != nullptr && bytes.empty() && last->inserted == 0 && to == last->from;
    // A pure deletion where the last one began, the later bytes having slid into place; its bytes
    // follow the earlier ones.
    const bool deleteForward =
        last != nullptr && bytes.empty() && last->inserted == 0 && from == last->from && !backspace;

    std::shared_ptr<TextStore> added = s.added;
    std::vector<Piece> inserted;
    if (!bytes.empty()) {
        if (!added)
            added = std::make_shared<TextStore>();
        const std::size_t start = added->size();
        added->append(bytes);
        inserted.push_back(makePiece(*added, Source::Added, start, bytes.size()));
    }

    Removal removed;
    auto [pieces, at] = s.spliced(from, to, inserted, &removed);
    // Typing adds to the end of the added store: the piece before grows instead of the list.
    if (!inserted.empty() && at > 0 && pieces[at - 1].source == Source::Added &&
        pieces[at - 1].end() == inserted.front().start) {
        // Example: an added-store piece covers 0..2 and typing appends one byte at 2; that piece
        // becomes 0..3 and the new piece is dropped.
        pieces[at - 1] = makePiece(*added, Source::Added, pieces[at - 1].start,
                                   pieces[at - 1].length + bytes.size());
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(at));
    }

    Removal merged;
    if (backspace || deleteForward) {
        // Both lists are non-empty, since an edit that neither removes nor inserts returned early,
        // so back() and rest are valid.
        const std::vector<Piece>& before = backspace ? removed.pieces : last->removed.pieces;
        const std::vector<Piece>& after = backspace ? last->removed.pieces : removed.pieces;
        merged.pieces.reserve(before.size() + after.size());
        merged.pieces.insert(merged.pieces.end(), before.begin(), before.end());
        auto rest = after.begin();
        // Keys held down take one byte after another from the same run: one piece keeps them,
        // so the step stays small however many keys were pressed.
        Piece& seam = merged.pieces.back();
        // Keys held down over the same run give contiguous pieces of one store, merged here.
        if (seam.source == rest->source && seam.end() == rest->start) {
            seam = makePiece(s.store(seam), seam.source, seam.start, seam.length + rest->length);
            ++rest;
        }
        merged.pieces.insert(merged.pieces.end(), rest, after.end());
        merged.bytes = removed.bytes + last->removed.bytes;
    } else if (!continuesTyping) {
        // Room for the new step is made while a throw still leaves everything unchanged.
        s.makeRoomForStep();
    }

    // Nothing below throws.
    if (continuesTyping) {
        // From here only moves, arithmetic, a push_back into reserved room and the noexcept adopt
        // run.
        last->inserted += bytes.size();
    } else if (backspace || deleteForward) {
        last->removed = std::move(merged);
        last->from = from;
    } else {
        s.steps.push_back({from, bytes.size(), std::move(removed)});
    }
    s.added = std::move(added);
    s.adopt(pieces);
    s.edited = true;
    // Any untyped edit keeps the next typed one from joining a step.
    s.typingContinues = typing;
}

bool ByteDocument::canUndo() const {
    return !state_->steps.empty();
}

// Splices the removed pieces back over the inserted bytes and returns where the restored bytes now
// lie; an empty range when there is no step.
ByteDocument::Range ByteDocument::undo() {
    State& s = *state_;
    if (s.steps.empty())
        return {};
    const State::Step& step = s.steps.back();
    std::vector<Piece> pieces =
        s.spliced(step.from, step.from + step.inserted, step.removed.pieces, nullptr).pieces;
    // Taken before pop_back, which destroys the step that `step` refers to.
    const Range restored{step.from, step.from + step.removed.bytes};
    s.steps.pop_back();
    s.adopt(pieces);
    // edited stays true and the added store keeps its bytes; the next typed edit starts a new
    // step.
    s.typingContinues = false;
    return restored;
}

// Holds both stores by shared pointer, so the parts' store pointers stay valid after later edits
// or a reset; from and to must lie within the text.
ByteDocument::Snapshot ByteDocument::snapshot(std::size_t from, std::size_t to) const {
    Snapshot shot;
    shot.original_ = state_->original;
    shot.added_ = state_->added;
    // One part for each piece the range touches, each clipped to the range.
    for (std::size_t at = from; at < to;) {
        const StorePart part = partAt(at, to);
        shot.parts_.push_back(part);
        at += part.to - part.from;
    }
    shot.size_ = to - from;
    return shot;
}

std::size_t ByteDocument::Snapshot::size() const {
    return size_;
}

// Reserves once for the whole size and appends each part in order.
std::string ByteDocument::Snapshot::copy() const {
    std::string bytes;
    bytes.reserve(size_);
    forEachSpan([&bytes](std::string_view part) { bytes.append(part); });
    return bytes;
}
