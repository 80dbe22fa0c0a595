// SPDX-License-Identifier: MIT
#include "window/toolkit/ViewFill.h"

#include "window/toolkit/Toolkit.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace {

// While a stream arrives, its bytes are put in once this many have gathered or once this long
// has passed, so that each slice does enough to be worth its cost and a slow server's lines
// still show at once.
constexpr std::size_t StreamBatchBytes = 64 * 1024;
constexpr int StreamWaitMs = 20;
// A stream that arrives faster than the view takes it waits while a slice goes in, so that what
// is left to put in when the stream ends takes a few hundredths of a second at most. The view's
// cost is mostly by the line.
constexpr std::size_t StreamAheadBytes = 1024 * 1024;
constexpr std::size_t StreamAheadBreaks = 8192;
// What the view is given each time a piece arrives while the stream is ahead: short, since the
// slice that follows from the event loop comes right after.
constexpr int CatchUpMs = 5;

std::size_t lineBreakBytes(std::string_view bytes) {
    return static_cast<std::size_t>(
        std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; }));
}

} // namespace

ViewFill::ViewFill(QPlainTextEdit* view, QObject* parent) : QObject(parent), view_(view) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { fillSlice(SliceMs); });
    watchDocument();
}

ViewFill::~ViewFill() {
    for (Retiring& retiring : retiring_)
        retiring.thread.join();
}

void ViewFill::setOnDone(std::function<void()> onDone) {
    onDone_ = std::move(onDone);
}

void ViewFill::replace(ByteText bytes) {
    reset();
    pending_ = std::move(bytes);
    fillSlice(SliceMs);
}

void ViewFill::startStream() {
    reset();
    streaming_ = true;
    ended_ = false;
}

void ViewFill::append(std::string_view bytes) {
    if (!streaming_ || ended_)
        return;
    streamed_ += bytes.size();
    if (streamSpoilt_)
        return;
    try {
        pending_.append(bytes);
    } catch (const std::bad_alloc&) {
        // The end of the stream puts the whole text in again.
        streamSpoilt_ = true;
        ByteText().swap(pending_);
        offset_ = 0;
        breaksUnread_ = 0;
        return;
    }
    breaksUnread_ += lineBreakBytes(bytes);
    if (unread() > StreamAheadBytes || breaksUnread_ > StreamAheadBreaks)
        fillSlice(CatchUpMs);
    else
        schedule();
}

void ViewFill::endStream(std::string_view whole) {
    if (!streaming_ || streamSpoilt_ || streamed_ > whole.size()) {
        try {
            replace(ByteText(whole));
        } catch (const std::bad_alloc&) {
            giveUp();
        }
        return;
    }
    try {
        pending_.append(whole.substr(streamed_));
    } catch (const std::bad_alloc&) {
        giveUp();
        return;
    }
    streaming_ = false;
    ended_ = true;
    // As when the whole text is put in at once: the cursor and the view at the beginning.
    view_->moveCursor(QTextCursor::Start);
    fillSlice(SliceMs);
}

void ViewFill::finish() {
    fillSlice(std::numeric_limits<int>::max());
}

void ViewFill::reset() {
    timer_.stop();
    releasePaint();
    ByteText().swap(pending_);
    offset_ = 0;
    breaksUnread_ = 0;
    lineChars_ = 0;
    afterCr_ = false;
    ended_ = true;
    streaming_ = false;
    streamed_ = 0;
    streamSpoilt_ = false;
    active_ = true;
    // Each slice would otherwise leave a step to undo; turning undo off also forgets the steps
    // of the text being replaced, as putting in a whole text at once does.
    if (!undoHeld_) {
        undoWas_ = view_->document()->isUndoRedoEnabled();
        undoHeld_ = true;
    }
    emptyTheView();
    view_->document()->setUndoRedoEnabled(false);
    emptyView_ = true;
}

void ViewFill::watchDocument() {
    connect(view_->document(), &QTextDocument::contentsChange, this,
            [this](int, int removed, int added) {
                if (!inserting_ && streaming_ && (removed > 0 || added > 0))
                    streamSpoilt_ = true;
            });
}

// Freeing a text of many lines takes its time line by line, a tenth of a second for a few
// hundred thousand: a large one is swapped for an empty document and freed on a thread of its
// own.
void ViewFill::emptyTheView() {
    QTextDocument* old = view_->document();
    if (old->blockCount() < RetireBlocks) {
        inserting_ = true;
        view_->clear();
        inserting_ = false;
        return;
    }
    old->disconnect(this);
    old->setParent(nullptr); // else the view deletes it here
    view_->setDocument(nullptr);
    view_->document()->setDefaultFont(view_->font());
    watchDocument();
    // Touched by no one any more, it may go on any thread.
    old->moveToThread(nullptr);
    std::erase_if(retiring_, [](Retiring& retiring) {
        if (!retiring.done->load())
            return false;
        retiring.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    retiring_.push_back({std::thread([old, done] {
                             delete old;
                             done->store(true);
                         }),
                         done});
}

void ViewFill::schedule() {
    if (!active_)
        return;
    if (ended_ && unread() == 0) {
        complete();
        return;
    }
    if (streaming_ && unread() < StreamBatchBytes) {
        if (!timer_.isActive())
            timer_.start(StreamWaitMs);
        return;
    }
    if (!timer_.isActive() || timer_.interval() != 0)
        timer_.start(0);
}

void ViewFill::fillSlice(int budgetMs) {
    if (!active_)
        return;
    timer_.stop();
    bool progressed = false;
    try {
        QElapsedTimer clock;
        clock.start();
        QScrollBar* bar = view_->verticalScrollBar();
        const bool follow = streaming_ && bar->value() == bar->maximum();
        inserting_ = true;
        holdPaint();
        while (!clock.hasExpired(budgetMs) && insertPiece())
            progressed = true;
        closeEditBlock();
        inserting_ = false;
        if (follow && progressed)
            bar->setValue(bar->maximum());
    } catch (const std::bad_alloc&) {
        closeEditBlock();
        inserting_ = false;
        giveUp();
        return;
    }
    // A stream whose last line is not whole yet waits for the next piece to go on.
    if (progressed || ended_)
        schedule();
    // Painted a few times a second while slices follow one another, and whenever they pause.
    if (sincePaint_.hasExpired(PaintEveryMs) || !timer_.isActive() || timer_.interval() != 0)
        releasePaint();
}

bool ViewFill::insertPiece() {
    const QString piece = takePiece();
    if (piece.isEmpty())
        return false;
    const QStringView text(piece);
    qsizetype from = 0;
    auto next = continued_.begin();
    if (emptyView_) {
        // Leaves the cursor at the beginning, where putting the whole text in at once would.
        from = next != continued_.end() ? *next : piece.size();
        view_->setPlainText(piece.left(from));
        emptyView_ = false;
        if (from == piece.size())
            return true;
    }
    // One edit block for the slice: the view lays out and reports its insertions once.
    if (!editBlock_) {
        editBlock_.emplace(view_->document());
        editBlock_->beginEditBlock();
    }
    editBlock_->movePosition(QTextCursor::End);
    for (; next != continued_.end(); ++next) {
        if (*next > from)
            toolkit::insertLines(*editBlock_, text.mid(from, *next - from));
        toolkit::continueLine(*editBlock_);
        from = *next;
    }
    if (from < piece.size())
        toolkit::insertLines(*editBlock_, text.mid(from));
    return true;
}

// Cuts a line after LineChars characters where a character begins: never inside a surrogate
// pair, nor before the mark of a duplicate, which belongs to the character before it.
void ViewFill::findCuts(const QString& piece) {
    continued_.clear();
    qsizetype run = lineChars_;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const QChar c = piece[i];
        if (c == u'\n') {
            run = 0;
            continue;
        }
        if (run >= LineChars && !c.isLowSurrogate() &&
            !(c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F)) {
            continued_.push_back(i);
            run = 0;
        }
        ++run;
    }
    lineChars_ = run;
}

QString ViewFill::takePiece() {
    std::string_view rest(pending_.data() + offset_, unread());
    if (afterCr_ && !rest.empty()) {
        afterCr_ = false;
        if (rest.front() == '\n') {
            rest.remove_prefix(1);
            ++offset_;
            if (streaming_)
                --breaksUnread_;
        }
    }
    if (rest.empty())
        return {};
    const std::size_t cut = pieceEnd(rest);
    if (cut == 0)
        return {};
    QString piece = toolkit::viewString(rest.substr(0, cut));
    findCuts(piece);
    offset_ += cut;
    if (streaming_)
        breaksUnread_ -= lineBreakBytes(rest.substr(0, cut));
    afterCr_ = rest[cut - 1] == '\r';
    // Bytes put in are dropped now and then, so a long fill does not keep them all twice.
    if (offset_ >= PieceBytes * 16 && offset_ >= pending_.size() / 2) {
        pending_.erase(0, offset_);
        offset_ = 0;
    }
    return piece;
}

// A piece ends after a line break, where text can always be decoded apart from what follows,
// or at the end of the whole text. A line longer than a piece is cut between two characters.
std::size_t ViewFill::pieceEnd(std::string_view rest) const {
    const std::size_t bounded = std::min(rest.size(), PieceBytes);
    std::size_t end = 0;
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < bounded && breaks < PieceLines; ++i) {
        if (rest[i] == '\r' || rest[i] == '\n') {
            ++breaks;
            end = i + 1;
        }
    }
    if (ended_ && breaks < PieceLines && rest.size() <= PieceBytes)
        return rest.size();
    if (end > 0)
        return end;
    // A stream's line shorter than a piece waits to be whole.
    if (rest.size() < PieceBytes)
        return 0;
    return cp932::wholeCharacters(rest.substr(0, PieceBytes));
}

void ViewFill::closeEditBlock() {
    if (editBlock_) {
        editBlock_->endEditBlock();
        editBlock_.reset();
    }
}

// Painting the view after every slice would cost a fill a good part of its time; it is painted
// a few times a second instead.
void ViewFill::holdPaint() {
    if (!paintHeld_ && view_->viewport()->updatesEnabled()) {
        view_->viewport()->setUpdatesEnabled(false);
        paintHeld_ = true;
        sincePaint_.start();
    }
}

void ViewFill::releasePaint() {
    if (paintHeld_) {
        view_->viewport()->setUpdatesEnabled(true);
        paintHeld_ = false;
    }
}

void ViewFill::complete() {
    releasePaint();
    active_ = false;
    timer_.stop();
    ByteText().swap(pending_);
    offset_ = 0;
    if (undoHeld_) {
        view_->document()->setUndoRedoEnabled(undoWas_);
        undoHeld_ = false;
    }
    if (onDone_)
        onDone_();
}

void ViewFill::giveUp() {
    streaming_ = false;
    ended_ = true;
    complete();
    toolkit::showErrorBox(QStringLiteral("メモリが足りないため全文を表示できません"));
}
