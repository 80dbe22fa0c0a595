// SPDX-License-Identifier: MIT
#include "window/toolkit/ByteView.h"

#include "window/TextStore.h"
#include "window/toolkit/ByteMimeData.h"
#include "window/toolkit/Cp932Codec.h"
#include "window/toolkit/DocumentUnits.h"
#include "window/toolkit/LineColumns.h"
#include "window/toolkit/Toolkit.h"
#include "window/toolkit/UnitWidths.h"
#include "window/toolkit/Words.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Between the frame and the text, as a plain-text edit leaves it.
constexpr int Margin = 4;
// What one paint, or one placing of the caret, may measure of lines not yet measured: a few
// milliseconds. The rest of a very long line is measured by the paints that follow.
constexpr std::size_t PaintBudgetBytes = 4 * 1024 * 1024;
// A click or a key that asks for a place far along a line not yet measured waits for it.
constexpr std::size_t MoveBudgetBytes = std::size_t{1} << 62;
// How far a word reaches either side of where it is asked for.
constexpr std::size_t WordReach = 64 * 1024;
// The text around the caret that input methods are given, either side of it.
constexpr std::size_t SurroundingBytes = 512;
// A stream arriving is shown a few times a second.
constexpr int StreamPaintMs = 100;
// While a drag holds the mouse outside the viewport, the caret is moved toward it every 50 ms.
constexpr int AutoScrollMs = 50;
// The most a scroll bar's range takes; a wider text scrolls by more than a pixel a step.
constexpr double ScrollLimit = INT_MAX / 2;

// The text the error box shows when an edit runs out of memory.
const QString OutOfMemory = QStringLiteral("メモリが足りません");

// A unit is shown as one UTF-16 unit, or two when viewUnit gives a non-zero second.
void append(QString& text, unsigned unit) {
    const cp932::UnitText shown = cp932::viewUnit(unit);
    text += QChar(shown.first);
    if (shown.second != 0)
        text += QChar(shown.second);
}

// Each edit of the text by the user; memory running out fails it with the window's message.
template <typename F> auto orOutOfMemory(F&& f) {
    // The result type follows f; only std::bad_alloc becomes the window's error, any other
    // exception passes through unchanged.
    try {
        return f();
    } catch (const std::bad_alloc&) {
        throw toolkit::AppError(OutOfMemory);
    }
}

// What a movement key asks for; key() turns each into a caret offset through move().
enum class Motion {
    PreviousCharacter,
    NextCharacter,
    PreviousWord,
    NextWord,
    PreviousLine,
    NextLine,
    PreviousPage,
    NextPage,
    StartOfLine,
    EndOfLine,
    StartOfText,
    EndOfText,
};

struct MotionKey {
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    Motion motion;
};

// Each row pairs a key that moves the caret with the key that moves it extending the selection.
// Block keys reach the same start and end of line, since the view has no other blocks. event()
// reads this table too, to claim these keys ahead of shortcuts.
constexpr MotionKey MotionKeys[] = {
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Motion::PreviousCharacter},
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Motion::NextCharacter},
    {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Motion::PreviousWord},
    {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Motion::NextWord},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Motion::PreviousLine},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Motion::NextLine},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Motion::PreviousPage},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Motion::NextPage},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Motion::StartOfLine},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Motion::EndOfLine},
    {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, Motion::StartOfLine},
    {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, Motion::EndOfLine},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Motion::StartOfText},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Motion::EndOfText},
};

// Keys claimed ahead of shortcuts beyond motion keys; Redo is claimed though key() does nothing
// with it.
constexpr QKeySequence::StandardKey EditingKeys[] = {
    QKeySequence::Undo,
    QKeySequence::Redo,
    QKeySequence::Cut,
    QKeySequence::Copy,
    QKeySequence::Paste,
    QKeySequence::Delete,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::DeleteStartOfWord,
    QKeySequence::SelectAll,
    QKeySequence::InsertParagraphSeparator,
    QKeySequence::InsertLineSeparator,
};

// With Alt, a letter is the menu's.
bool isTyping(const QKeyEvent& key) {
    // Shift is allowed, so capitals and shifted symbols type; the first character must be
    // printable, so control characters from keys are not inserted.
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool isBackspace(const QKeyEvent& key) {
    // Backspace with Shift still deletes; any other modifier leaves the key to others.
    return key.key() == Qt::Key_Backspace && !(key.modifiers() & ~Qt::ShiftModifier);
}

// Tab with Shift counts as typing a tab; with Ctrl, Alt or Meta it does not.
bool isTab(const QKeyEvent& key) {
    return key.key() == Qt::Key_Tab &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

// All of the view's state. Anchor and caret are byte offsets into the document; the selection lies
// between them, whichever comes first.
struct ByteView::Impl {
    explicit Impl(ByteView& owner);

    ByteView& view;
    ByteDocument document;
    UnitWidths widths;
    // Holds references to document and widths, so it must stay declared after them: members are
    // initialised in declaration order.
    LineColumns columns{document, widths};
    // Equal to caret when nothing is selected.
    std::size_t anchor = 0;
    std::size_t caret = 0;
    // Where Up and Down aim, kept while they move the caret from line to line.
    std::optional<double> goalX;
    bool readOnly = false;
    // The input method's text being composed: drawn at the caret, not part of the document.
    QString preedit;
    int preeditCursor = 0;

    // The run whose answer is shown as it arrives; none once the view was given other text.
    std::shared_ptr<const TextStore> stream;
    bool streaming = false;
    QTimer streamPaint;

    // The widest line measured since the text or the font changed: the horizontal range.
    double widest = 0;
    // Document pixels per horizontal scroll bar step, above 1 only for very wide text.
    int scrollScale = 1;

    bool dragging = false;
    // Where the mouse was last seen while it drags, in the viewport.
    QPoint dragPosition;
    QTimer autoScroll;
    // Pressed on the selection: a drag of it may begin, else the press is a click on release.
    std::optional<QPoint> pressedOnSelection;
    // Where dragged text would go.
    std::optional<std::size_t> dropCaret;
    // A drag of the selection ended in a move within the view, already done by the drop.
    bool movedWithin = false;
    // Toggled by the blink timer; paint draws the caret only while true.
    bool caretShown = true;
    QTimer blink;
    // The caret awaits a line measured far enough to scroll it into view.
    bool revealPending = false;
    // Zero-interval single shot: measuring goes on in the next turn of the event loop, with a
    // fresh budget, instead of holding this one.
    QTimer measureMore;

    LineColumns::Line line(std::size_t index) const {
        return {document.lineStart(index), document.lineEnd(index)};
    }
    std::size_t selectionStart() const { return std::min(anchor, caret); }
    std::size_t selectionEnd() const { return std::max(anchor, caret); }
    // Scroll bar units back to pixels: value 100 at scale 3 is 300 pixels along.
    double scrollX() const { return view.horizontalScrollBar()->value() * double(scrollScale); }
    // The vertical bar counts lines, not pixels: its value is the top line's index.
    std::size_t topLine() const {
        return static_cast<std::size_t>(view.verticalScrollBar()->value());
    }
    int fullLines() const {
        return std::max(1, (view.viewport()->height() - Margin) / widths.lineHeight());
    }

    void restart();
    void updateScrollBars();
    void noteWidth(double width);
    void reveal();
    void showCaret();
    void moveTo(std::size_t offset, bool extend, bool keepGoal = false);
    void move(Motion motion, bool extend);
    std::size_t vertical(long long lines);
    void replace(std::size_t from, std::size_t to, std::string_view bytes, bool typing);
    void edited();
    // What a point in the viewport falls on: the place a click puts the caret, and the
    // selected unit under it, if any.
    struct Hit {
        std::size_t caret = 0;
        bool onSelection = false;
    };
    Hit hit(QPoint position);
    std::size_t offsetAt(QPoint position) { return hit(position).caret; }
    std::optional<QRectF> caretRect(std::size_t offset, LineColumns::Budget& budget);
    void startDrag();
    bool takesDrop(const QDropEvent& event) const;
    void key(QKeyEvent& event);
    void inputMethod(QInputMethodEvent& event);
    toolkit::ByteRange wordAt(std::size_t offset);
    std::size_t wordLeft();
    std::size_t wordRight();

    void paint(QPainter& painter, const QRect& area);
    bool paintLine(QPainter& painter, std::size_t index, int y, bool caretHere,
                   LineColumns::Budget& budget, double& width);

    // The caret's line around the caret, for input methods: its text and the byte offset of
    // each of its UTF-16 units, the end included.
    struct Surrounding {
        QString text;
        std::vector<std::size_t> offsets;
        int position(std::size_t offset) const;
    };
    Surrounding surrounding();

    void streamTick();
    void autoScrollTick();
};

// Every timer calls back with the view as context, so no callback runs once the view is gone.
ByteView::Impl::Impl(ByteView& owner) : view(owner) {
    streamPaint.setSingleShot(true);
    streamPaint.setInterval(StreamPaintMs);
    QObject::connect(&streamPaint, &QTimer::timeout, &view, [this] { streamTick(); });
    autoScroll.setInterval(AutoScrollMs);
    QObject::connect(&autoScroll, &QTimer::timeout, &view, [this] { autoScrollTick(); });
    // Each timeout flips the caret; showCaret restarts the timer, so the caret stays shown for a
    // full half-period after each move.
    QObject::connect(&blink, &QTimer::timeout, &view, [this] {
        caretShown = !caretShown;
        view.viewport()->update();
    });
    measureMore.setSingleShot(true);
    measureMore.setInterval(0);
    // A pending reveal is retried first, then the repaint measures further along its own budget.
    QObject::connect(&measureMore, &QTimer::timeout, &view, [this] {
        if (revealPending)
            reveal();
        view.viewport()->update();
    });
}

// For a new text: measurements of the old one are dropped, and ranges are reset before the bars
// are set to zero so their values fit the new range.
void ByteView::Impl::restart() {
    anchor = caret = 0;
    goalX.reset();
    preedit.clear();
    columns.clear();
    widest = 0;
    revealPending = false;
    updateScrollBars();
    view.verticalScrollBar()->setValue(0);
    view.horizontalScrollBar()->setValue(0);
    view.viewport()->update();
    view.updateMicroFocus();
}

void ByteView::Impl::updateScrollBars() {
    QScrollBar* vertical = view.verticalScrollBar();
    // A stream arriving is followed while the view shows its end.
    const bool following = streaming && vertical->value() >= vertical->maximum();
    const int visible = fullLines();
    const std::size_t lines = document.lineCount();
    // With 100 lines and 10 visible the top line reaches at most 90; a text shorter than the view
    // does not scroll.
    const std::size_t top = lines > std::size_t(visible) ? lines - std::size_t(visible) : 0;
    vertical->setRange(0, static_cast<int>(std::min<std::size_t>(top, INT_MAX)));
    if (following)
        vertical->setValue(vertical->maximum());
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);

    QScrollBar* horizontal = view.horizontalScrollBar();
    const int width = view.viewport()->width();
    // Pixels of the widest line beyond the viewport, margins included; zero when everything fits.
    const double excess = std::max(0.0, widest + 2 * Margin + 1 - width);
    // Keeps the range within an int: an excess of 3e9 pixels gives a scale of ceil(3e9 /
    // 1073741823.5) = 3 and a range of 1e9 steps.
    scrollScale = excess > ScrollLimit ? static_cast<int>(std::ceil(excess / ScrollLimit)) : 1;
    horizontal->setRange(0, static_cast<int>(std::ceil(excess / scrollScale)));
    horizontal->setPageStep(std::max(1, width / scrollScale));
    horizontal->setSingleStep(std::max(1, widths.lineHeight() / scrollScale));
}

// The width only grows until restart or a font change sets it back, so the horizontal range never
// shrinks under the user.
void ByteView::Impl::noteWidth(double width) {
    if (width <= widest)
        return;
    widest = width;
    updateScrollBars();
}

// Scrolls the caret's line into view, then its column. When the caret's column cannot be measured
// within the budget, revealPending is set and measureMore tries again later.
void ByteView::Impl::reveal() {
    const std::size_t index = document.lineOf(caret);
    QScrollBar* vertical = view.verticalScrollBar();
    const std::size_t top = topLine();
    const auto visible = static_cast<std::size_t>(fullLines());
    if (index < top)
        vertical->setValue(static_cast<int>(index));
    else if (index >= top + visible)
        vertical->setValue(static_cast<int>(std::min<std::size_t>(index - visible + 1, INT_MAX)));

    LineColumns::Budget budget{PaintBudgetBytes};
    const std::optional<double> x = columns.x(line(index), caret, budget);
    revealPending = !x;
    if (!x) {
        measureMore.start();
        return;
    }
    noteWidth(*x);
    const double width = view.viewport()->width() - 2 * Margin;
    const double left = scrollX();
    double wanted = left;
    // A caret leaving on the left lands a quarter width in from that edge; on the right, at three
    // quarters. With 800 wide, left 0 and x 1000, the view scrolls to 400 and the caret shows at
    // 600.
    if (*x < left)
        wanted = *x - width / 4;
    else if (*x > left + width)
        wanted = *x - width * 3 / 4;
    if (wanted != left)
        view.horizontalScrollBar()->setValue(static_cast<int>(std::max(0.0, wanted) / scrollScale));
}

// The caret shows at once after any action. A flash time of zero or less means no blinking, and
// without focus the timer is not started.
void ByteView::Impl::showCaret() {
    caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    if (view.hasFocus() && flash > 0)
        blink.start(flash / 2);
}

// Offsets past the end are held at the end. Without extend the selection collapses to the caret.
// Vertical moves keep goalX so a caret passing through a short line returns to its column on a
// longer one.
void ByteView::Impl::moveTo(std::size_t offset, bool extend, bool keepGoal) {
    caret = std::min(offset, document.size());
    if (!extend)
        anchor = caret;
    if (!keepGoal)
        goalX.reset();
    showCaret();
    reveal();
    view.viewport()->update();
    view.updateMicroFocus();
}

// The target line is held within the text. The aimed-at x is taken from the caret once per run of
// vertical moves, with a budget large enough to wait for any line; a line that gives no point puts
// the caret at its start.
std::size_t ByteView::Impl::vertical(long long lines) {
    const std::size_t index = document.lineOf(caret);
    const auto last = static_cast<long long>(document.lineCount() - 1);
    const auto target =
        static_cast<std::size_t>(std::clamp(static_cast<long long>(index) + lines, 0LL, last));
    LineColumns::Budget budget{MoveBudgetBytes};
    if (!goalX)
        goalX = columns.x(line(index), caret, budget).value_or(0);
    const LineColumns::Line to = line(target);
    const std::optional<LineColumns::Point> point = columns.caretAt(to, *goalX, budget);
    return point ? point->offset : to.start;
}

void ByteView::Impl::move(Motion motion, bool extend) {
    // Left or Right without Shift over a selection goes to the selection's edge instead of moving
    // a character.
    const bool collapse = !extend && anchor != caret;
    switch (motion) {
    case Motion::PreviousCharacter:
        return moveTo(collapse ? selectionStart() : document.previousCharacter(caret), extend);
    case Motion::NextCharacter:
        return moveTo(collapse ? selectionEnd() : document.nextCharacter(caret), extend);
    case Motion::PreviousWord:
        return moveTo(wordLeft(), extend);
    case Motion::NextWord:
        return moveTo(wordRight(), extend);
    case Motion::PreviousLine:
        return moveTo(vertical(-1), extend, true);
    case Motion::NextLine:
        return moveTo(vertical(1), extend, true);
    case Motion::PreviousPage:
    // The caret and the view move by the same page, so the caret keeps its place on screen; the
    // bar clamps at either end.
    case Motion::NextPage: {
        const int page = motion == Motion::NextPage ? fullLines() : -fullLines();
        const std::size_t offset = vertical(page);
        QScrollBar* bar = view.verticalScrollBar();
        bar->setValue(bar->value() + page);
        return moveTo(offset, extend, true);
    }
    case Motion::StartOfLine:
        return moveTo(document.lineStart(document.lineOf(caret)), extend);
    case Motion::EndOfLine:
        return moveTo(document.lineEnd(document.lineOf(caret)), extend);
    case Motion::StartOfText:
        return moveTo(0, extend);
    case Motion::EndOfText:
        return moveTo(document.size(), extend);
    }
}

// At a line's start the step goes back over the line break as one character. Otherwise the search
// looks back at most WordReach bytes, starting from a point the line's measured columns know at or
// before that.
std::size_t ByteView::Impl::wordLeft() {
    const LineColumns::Line at = line(document.lineOf(caret));
    if (caret == at.start)
        return document.previousCharacter(caret);
    const std::size_t from =
        columns.knownBefore(at, caret - std::min(caret - at.start, WordReach)).offset;
    return toolkit::previousWordStart(document, from, caret);
}

// At a line's end the step goes over the line break; otherwise the search looks at most WordReach
// bytes ahead and never past the line's end.
std::size_t ByteView::Impl::wordRight() {
    const LineColumns::Line at = line(document.lineOf(caret));
    if (caret == at.end)
        return document.nextCharacter(caret);
    return toolkit::nextWordStart(document, caret, std::min(at.end, caret + WordReach));
}

// The word around an offset, searched within WordReach bytes either side and within its line,
// starting from a measured point as wordLeft does.
toolkit::ByteRange ByteView::Impl::wordAt(std::size_t offset) {
    const LineColumns::Line at = line(document.lineOf(offset));
    const std::size_t from =
        columns.knownBefore(at, offset - std::min(offset - at.start, WordReach)).offset;
    return toolkit::wordAt(document, from, offset, std::min(at.end, offset + WordReach));
}

// Replaces from..to with bytes and leaves the caret just after them, nothing selected. The columns
// are told the old and new lengths, so measurements after the change are shifted, not thrown away.
void ByteView::Impl::replace(std::size_t from, std::size_t to, std::string_view bytes,
                             bool typing) {
    // Backspace at the beginning, Delete at the end, an empty paste with nothing selected.
    if (readOnly || (from == to && bytes.empty()))
        return;
    // A failure here throws before columns, caret or view change, so all of them still match the
    // unchanged document.
    orOutOfMemory([&] { document.replace(from, to, bytes, typing); });
    columns.edited(from, to - from, bytes.size());
    anchor = caret = from + bytes.size();
    goalX.reset();
    edited();
}

// The edited signal goes out only after scroll bars, caret and view match the new text.
void ByteView::Impl::edited() {
    updateScrollBars();
    showCaret();
    reveal();
    view.viewport()->update();
    view.updateMicroFocus();
    emit view.edited();
}

ByteView::Impl::Hit ByteView::Impl::hit(QPoint position) {
    const int height = widths.lineHeight();
    const int below = position.y() - Margin;
    const long long lines = below >= 0 ? below / height : -((-below + height - 1) / height);
    const auto last = static_cast<long long>(document.lineCount() - 1);
    const auto index =
        static_cast<std::size_t>(std::clamp(static_cast<long long>(topLine()) + lines, 0LL, last));
    const LineColumns::Line at = line(index);
    const double x = position.x() - Margin + scrollX();
    LineColumns::Budget budget{MoveBudgetBytes};
    const std::optional<LineColumns::Point> unit = columns.unitAt(at, x, budget);
    const std::optional<LineColumns::Point> point = columns.caretAt(at, x, budget);
    Hit found;
    found.caret = point ? point->offset : at.start;
    // Only a real unit of the line, before its end and not above the text, counts as on the
    // selection; a click past a line's end never starts a drag.
    found.onSelection = unit && lines >= 0 && unit->offset < at.end &&
                        unit->offset >= selectionStart() && unit->offset < selectionEnd();
    return found;
}

// The caret's place in viewport coordinates, shifted past the preedit up to its cursor when drawn
// at the caret. Nothing when the column cannot be measured within the budget.
std::optional<QRectF> ByteView::Impl::caretRect(std::size_t offset, LineColumns::Budget& budget) {
    const std::size_t index = document.lineOf(offset);
    std::optional<double> x = columns.x(line(index), offset, budget);
    if (!x)
        return std::nullopt;
    if (!preedit.isEmpty() && offset == caret)
        *x += QFontMetricsF(widths.font()).horizontalAdvance(preedit.left(preeditCursor));
    const double top = Margin + (double(index) - double(topLine())) * widths.lineHeight();
    return QRectF(Margin + *x - scrollX(), top, 1, widths.lineHeight());
}

// All lines and carets share one budget, so a paint ends in a bounded time; whatever was left
// unmeasured makes measureMore ask for another paint. A wider line found here is noted through the
// event queue, as noteWidth changes scroll bar ranges.
void ByteView::Impl::paint(QPainter& painter, const QRect& area) {
    const QPalette& palette = view.palette();
    painter.fillRect(area, palette.brush(QPalette::Base));
    painter.setFont(widths.font());
    const int height = widths.lineHeight();
    LineColumns::Budget budget{PaintBudgetBytes};
    bool unfinished = false;
    double widestPainted = 0;
    const std::size_t lines = document.lineCount();
    const std::size_t caretLine = document.lineOf(caret);
    int y = Margin;
    for (std::size_t index = topLine(); index < lines && y <= area.bottom(); ++index) {
        // Lines wholly above the damaged area are counted but not drawn.
        if (y + height > area.top()) {
            double width = 0;
            unfinished =
                !paintLine(painter, index, y, index == caretLine, budget, width) || unfinished;
            widestPainted = std::max(widestPainted, width);
        }
        y += height;
    }
    const bool caretHere = view.hasFocus() && caretShown && !readOnly;
    // At most two carets: the text caret while focused, blinking on and editable, and the drop
    // caret while a drag is over the view.
    for (const std::optional<std::size_t> offset :
         {caretHere ? std::optional(caret) : std::nullopt, dropCaret}) {
        if (!offset)
            continue;
        if (const std::optional<QRectF> rect = caretRect(*offset, budget))
            painter.fillRect(*rect, palette.brush(QPalette::Text));
        else
            unfinished = true;
    }
    if (unfinished)
        measureMore.start();
    if (widestPainted > widest)
        QMetaObject::invokeMethod(
            &view, [this, widestPainted] { noteWidth(widestPainted); }, Qt::QueuedConnection);
}

// Draws one line, from its first unit at the left edge to the right edge, in runs of the same
// selection state, each one drawText. Returns false only when the left edge cannot be found within
// the budget; width then takes what the columns already know of the line.
bool ByteView::Impl::paintLine(QPainter& painter, std::size_t index, int y, bool caretHere,
                               LineColumns::Budget& budget, double& width) {
    const LineColumns::Line at = line(index);
    // The document x at the viewport's left edge less the margin: a unit at document x is drawn at
    // x - left.
    const double left = scrollX() - Margin;
    const double right = left + view.viewport()->width();
    const bool preeditHere = caretHere && !preedit.isEmpty();
    const double preeditWidth =
        preeditHere ? QFontMetricsF(widths.font()).horizontalAdvance(preedit) : 0;
    // Found as if the preedit were absent, since the text after the caret is pushed right by its
    // width.
    const std::optional<LineColumns::Point> start = columns.unitAt(at, left - preeditWidth, budget);
    if (!start) {
        width = columns.width(at);
        return false;
    }
    const QPalette& palette = view.palette();
    // A selection shows in the inactive colours while the view has no focus, as in a text edit.
    const QPalette::ColorGroup selectionGroup =
        view.hasFocus() ? QPalette::Active : QPalette::Inactive;
    const int height = widths.lineHeight();
    const double baseline = y + widths.ascent();
    const std::size_t selectedFrom = selectionStart();
    const std::size_t selectedTo = selectionEnd();

    double x = start->x;
    // The preedit shows at the caret and pushes what follows it to the right.
    double shift = preeditHere && caret < start->offset ? preeditWidth : 0;
    bool preeditShown = shift > 0 || !preeditHere;
    QString run;
    double runX = x;
    bool runSelected = false;
    const auto highlight = [&](double from, double to) {
        painter.fillRect(QRectF(from + shift - left, y, to - from, height),
                         palette.brush(selectionGroup, QPalette::Highlight));
    };
    const auto flush = [&] {
        if (!run.isEmpty()) {
            if (runSelected)
                highlight(runX, x);
            painter.setPen(runSelected ? palette.color(selectionGroup, QPalette::HighlightedText)
                                       : palette.color(QPalette::Text));
            painter.drawText(QPointF(runX + shift - left, baseline), run);
            run.clear();
        }
        runX = x;
    };
    const auto showPreedit = [&] {
        flush();
        QFont underlined = widths.font();
        underlined.setUnderline(true);
        painter.setFont(underlined);
        painter.setPen(palette.color(QPalette::Text));
        painter.drawText(QPointF(x - left, baseline), preedit);
        painter.setFont(widths.font());
        shift = preeditWidth;
        preeditShown = true;
    };
    const std::size_t stopped = toolkit::forEachUnit(
        document, start->offset, at.end, [&](std::size_t offset, unsigned unit) {
            if (!preeditShown && offset == caret)
                showPreedit();
            // Past the right edge, the rest of the line is left unvisited.
            if (x + shift > right)
                return false;
            const bool selected = offset >= selectedFrom && offset < selectedTo;
            // A tab ends the current run too, since it is never drawn as a glyph, only its advance
            // and highlight.
            if (selected != runSelected || unit == '\t') {
                flush();
                runSelected = selected;
            }
            const double next = widths.advance(x, unit);
            if (unit == '\t') {
                if (selected)
                    highlight(x, next);
                x = next;
                runX = x;
                return true;
            }
            append(run, unit);
            x = next;
            return true;
        });
    flush();
    // The line was cut at the right edge: its width comes from what the columns know.
    if (stopped < at.end) {
        width = columns.width(at);
        return true;
    }
    // A caret at the line's end shows the preedit after the last unit.
    if (!preeditShown)
        showPreedit();
    // A selected line break shows as a blank.
    if (selectedFrom <= at.end && at.end < selectedTo && index + 1 < document.lineCount())
        highlight(x, widths.advance(x, ' '));
    // The preedit's width counts, so the horizontal range covers it.
    width = x + shift;
    return true;
}

// Both units of a pair share an offset, so lower_bound lands on the first: for offsets 10, 11, 11,
// 13, offset 11 gives 1 and offset 12 gives 3.
int ByteView::Impl::Surrounding::position(std::size_t offset) const {
    const auto found = std::lower_bound(offsets.begin(), offsets.end(), offset);
    return static_cast<int>(found - offsets.begin());
}

// Up to SurroundingBytes either side of the caret, within its line. The walk starts at a measured
// point before from, and units before from are skipped.
ByteView::Impl::Surrounding ByteView::Impl::surrounding() {
    const LineColumns::Line at = line(document.lineOf(caret));
    const std::size_t from = caret - std::min(caret - at.start, SurroundingBytes);
    const std::size_t to = std::min(at.end, caret + SurroundingBytes);
    LineColumns::Point known = columns.knownBefore(at, from);
    // Far from anything measured, only what follows the caret.
    if (from - known.offset > 2 * LineColumns::CheckpointBytes)
        known.offset = caret;
    Surrounding around;
    toolkit::forEachUnit(document, known.offset, to, [&](std::size_t offset, unsigned unit) {
        if (offset < from)
            return true;
        const cp932::UnitText shown = cp932::viewUnit(unit);
        around.text += QChar(shown.first);
        around.offsets.push_back(offset);
        if (shown.second != 0) {
            around.text += QChar(shown.second);
            around.offsets.push_back(offset);
        }
        return true;
    });
    // The end's own offset closes the list, so it holds one entry more than the text has units and
    // position(to) is valid.
    around.offsets.push_back(to);
    return around;
}

// exec runs its own event loop until the drag ends; a drop back into this view runs dropEvent
// meanwhile and sets movedWithin. A read-only view offers only a copy.
void ByteView::Impl::startDrag() {
    pressedOnSelection.reset();
    dragging = false;
    const std::size_t from = selectionStart();
    const std::size_t to = selectionEnd();
    auto* drag = new QDrag(&view);
    drag->setMimeData(new ByteMimeData(document.snapshot(from, to)));
    movedWithin = false;
    const Qt::DropAction done =
        drag->exec(readOnly ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved to another program: the text leaves the view.
    if (done == Qt::MoveAction && !movedWithin && to <= document.size())
        replace(from, to, {}, false);
}

// Own bytes or any text are taken; a read-only view takes nothing.
bool ByteView::Impl::takesDrop(const QDropEvent& event) const {
    const QMimeData* data = event.mimeData();
    return !readOnly && data != nullptr &&
           (data->hasFormat(ByteMimeData::BytesType) || data->hasText());
}

// One batched update for all the stream's growth since the timer started.
void ByteView::Impl::streamTick() {
    updateScrollBars();
    view.viewport()->update();
}

// Once the mouse is back inside, mouse moves take over and the timer stops. Outside, moveTo
// reveals the caret, which is what scrolls the view.
void ByteView::Impl::autoScrollTick() {
    if (view.viewport()->rect().contains(dragPosition))
        return autoScroll.stop();
    // The further outside, the further each tick goes.
    moveTo(offsetAt(dragPosition), true);
}

// ---------------------------------------------------------------------------------------------

ByteView::ByteView(QWidget* parent)
    : QAbstractScrollArea(parent), impl_(std::make_unique<Impl>(*this)) {
    // Both bars stay shown, so the viewport's size, and with it fullLines, does not change as text
    // grows.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    setInputMethodHints(Qt::ImhMultiLine);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The font is set before updateScrollBars, which needs the line height.
    impl_->widths.setFont(font());
    impl_->updateScrollBars();
}

// Defined here, where Impl is complete, as unique_ptr's deleter needs.
ByteView::~ByteView() = default;

const ByteDocument& ByteView::document() const {
    return impl_->document;
}

// Any stream being followed stops here; caret, selection and scroll go back to the start.
void ByteView::setDocument(ByteDocument document) {
    impl_->document = std::move(document);
    impl_->stream.reset();
    impl_->streaming = false;
    impl_->restart();
}

void ByteView::clear() {
    setDocument(ByteDocument());
}

// An empty text waiting for the stream: the first streamTo adopts the store.
void ByteView::startStream() {
    impl_->document = ByteDocument();
    impl_->stream.reset();
    impl_->streaming = true;
    impl_->restart();
}

// Shows the store up to the start of the line holding size: when size falls in a line that starts
// at offset 4, only the first 4 bytes show. Calls after streaming stopped, or with no store, do
// nothing.
void ByteView::streamTo(std::shared_ptr<const TextStore> store, std::size_t size) {
    Impl& d = *impl_;
    if (!d.streaming || store == nullptr)
        return;
    // Whole lines only: the last one may yet grow.
    const std::size_t whole = store->lineStart(store->lineOf(size));
    // A new store is adopted only while the user has not edited the view; otherwise following
    // stops and the user's text stays.
    if (d.stream != store) {
        if (d.document.edited()) {
            d.streaming = false;
            return;
        }
        d.stream = store;
        orOutOfMemory([&] { d.document.reset(std::move(store), whole); });
    } else if (whole > d.document.size() &&
               !orOutOfMemory([&] { return d.document.extend(whole); })) {
        // Edited meanwhile: the user's text stays until the run ends.
        d.streaming = false;
        return;
    }
    // Started only when idle, so calls arriving faster than the interval do not keep postponing
    // the paint.
    if (!d.streamPaint.isActive())
        d.streamPaint.start();
}

// The finished store replaces whatever the view holds, user edits included; no store leaves the
// view empty.
void ByteView::endStream(std::shared_ptr<const TextStore> store) {
    Impl& d = *impl_;
    d.streamPaint.stop();
    d.streaming = false;
    d.stream.reset();
    ByteDocument whole;
    if (store != nullptr) {
        const std::size_t size = store->size();
        orOutOfMemory([&] { whole.reset(std::move(store), size); });
    }
    d.document = std::move(whole);
    d.restart();
}

bool ByteView::isReadOnly() const {
    return impl_->readOnly;
}

// The input method is switched off with editing, and any preedit is dropped.
void ByteView::setReadOnly(bool readOnly) {
    impl_->readOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    impl_->preedit.clear();
    viewport()->update();
}

bool ByteView::hasSelection() const {
    return impl_->anchor != impl_->caret;
}

// A copy of the selected bytes; empty when nothing is selected.
ByteText ByteView::selectedBytes() const {
    return orOutOfMemory(
        [&] { return impl_->document.copy(impl_->selectionStart(), impl_->selectionEnd()); });
}

// The columns need the length the undone change had: a 100-byte text whose undo brings back 5
// bytes and leaves 102 had 100 + 5 - 102 = 3 bytes there. The restored bytes end up selected.
void ByteView::undo() {
    Impl& d = *impl_;
    if (d.readOnly || !d.document.canUndo())
        return;
    const std::size_t before = d.document.size();
    const ByteDocument::Range restored = orOutOfMemory([&] { return d.document.undo(); });
    const std::size_t restoredBytes = restored.to - restored.from;
    d.columns.edited(restored.from, before + restoredBytes - d.document.size(), restoredBytes);
    d.anchor = restored.from;
    d.caret = restored.to;
    d.goalX.reset();
    d.edited();
}

// Copying first means a copy that fails on memory throws before anything is deleted.
void ByteView::cut() {
    if (impl_->readOnly || !hasSelection())
        return;
    copy();
    deleteSelection();
}

// The snapshot freezes the selection now; the clipboard takes ownership of the data object.
void ByteView::copy() const {
    if (!hasSelection())
        return;
    auto* mime = orOutOfMemory([&] {
        return new ByteMimeData(
            impl_->document.snapshot(impl_->selectionStart(), impl_->selectionEnd()));
    });
    QGuiApplication::clipboard()->setMimeData(mime);
}

// What the clipboard holds replaces the selection, or goes in at the caret; nothing happens when
// it holds no text.
void ByteView::paste() {
    Impl& d = *impl_;
    if (d.readOnly)
        return;
    const std::optional<ByteText> bytes = orOutOfMemory(
        [] { return ByteMimeData::pasteBytes(QGuiApplication::clipboard()->mimeData()); });
    if (bytes)
        d.replace(d.selectionStart(), d.selectionEnd(), *bytes, false);
}

void ByteView::deleteSelection() {
    Impl& d = *impl_;
    if (hasSelection())
        d.replace(d.selectionStart(), d.selectionEnd(), {}, false);
}

// The view does not scroll: the caret may end outside it.
void ByteView::selectAll() {
    Impl& d = *impl_;
    d.anchor = 0;
    d.caret = d.document.size();
    d.goalX.reset();
    viewport()->update();
    updateMicroFocus();
}

std::size_t ByteView::caret() const {
    return impl_->caret;
}

std::size_t ByteView::anchor() const {
    return impl_->anchor;
}

// The anchor is held within the text here, the caret by moveTo, which also reveals it.
void ByteView::select(std::size_t anchor, std::size_t caret) {
    impl_->anchor = std::min(anchor, impl_->document.size());
    impl_->moveTo(caret, true);
}

// A frozen copy of the whole text, for work elsewhere.
ByteDocument::Snapshot ByteView::snapshot() const {
    return impl_->document.snapshot(0, impl_->document.size());
}

// ---------------------------------------------------------------------------------------------

bool ByteView::event(QEvent* event) {
    // Accepting the override makes Qt deliver the key as a key press to this view rather than
    // firing a shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys are the view's own, as in any text edit, ahead of shortcuts elsewhere.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool motion =
            std::any_of(std::begin(MotionKeys), std::end(MotionKeys), [key](const MotionKey& keys) {
                return key->matches(keys.move) || key->matches(keys.select);
            });
        const bool editing = std::any_of(
            std::begin(EditingKeys), std::end(EditingKeys),
            [key](QKeySequence::StandardKey standard) { return key->matches(standard); });
        if (motion || editing || isTyping(*key) || isBackspace(*key) || isTab(*key)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ByteView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    impl_->paint(painter, event->rect());
}

void ByteView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    impl_->updateScrollBars();
}

// Painting reads the scroll bars, so a scroll is a full repaint; the input method is told the
// caret moved on screen.
void ByteView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    viewport()->update();
    updateMicroFocus();
}

void ByteView::keyPressEvent(QKeyEvent* event) {
    // Memory running out shows in the window's error box; the view goes on.
    toolkit::guarded([&] { impl_->key(*event); });
}

// Motion keys come first, then those that work read-only: Undo, Cut and Paste check read-only
// themselves. A read-only view ignores the rest, so they reach its parent.
void ByteView::Impl::key(QKeyEvent& event) {
    for (const MotionKey& keys : MotionKeys) {
        if (event.matches(keys.move))
            return move(keys.motion, false);
        if (event.matches(keys.select))
            return move(keys.motion, true);
    }
    if (event.matches(QKeySequence::Undo))
        return view.undo();
    // The document keeps no steps to redo; the key is used up as a text edit would.
    if (event.matches(QKeySequence::Redo))
        return;
    if (event.matches(QKeySequence::Cut))
        return view.cut();
    if (event.matches(QKeySequence::Copy))
        return view.copy();
    if (event.matches(QKeySequence::Paste))
        return view.paste();
    if (event.matches(QKeySequence::SelectAll))
        return view.selectAll();
    if (readOnly)
        return event.ignore();
    const bool selected = anchor != caret;
    // With a selection, Delete and Backspace remove it; otherwise one character after or before
    // the caret.
    if (event.matches(QKeySequence::Delete) || isBackspace(event)) {
        if (selected)
            return view.deleteSelection();
        if (event.matches(QKeySequence::Delete))
            return replace(caret, document.nextCharacter(caret), {}, true);
        return replace(document.previousCharacter(caret), caret, {}, true);
    }
    if (event.matches(QKeySequence::DeleteEndOfWord))
        return selected ? view.deleteSelection() : replace(caret, wordRight(), {}, false);
    if (event.matches(QKeySequence::DeleteStartOfWord))
        return selected ? view.deleteSelection() : replace(wordLeft(), caret, {}, false);
    // Shift+Enter too: a line break is CR LF whichever way it is typed.
    if (event.matches(QKeySequence::InsertParagraphSeparator) ||
        event.matches(QKeySequence::InsertLineSeparator))
        return replace(selectionStart(), selectionEnd(), "\r\n", false);
    if (isTab(event))
        return replace(selectionStart(), selectionEnd(), "\t", true);
    if (isTyping(event)) {
        // The typed text goes through cp932::encode before it replaces the selection.
        const ByteText bytes = orOutOfMemory([&event] { return cp932::encode(event.text()); });
        return replace(selectionStart(), selectionEnd(), bytes, true);
    }
    event.ignore();
}

// A left press on the selection without Shift waits: a move turns it into a drag, a release into a
// click. Any other left press places the caret, Shift extending the selection.
void ByteView::mousePressEvent(QMouseEvent* event) {
    Impl& d = *impl_;
    const QPoint position = event->position().toPoint();
    toolkit::guarded([&] {
        switch (event->button()) {
        case Qt::LeftButton: {
            const Impl::Hit hit = d.hit(position);
            if (hit.onSelection && !(event->modifiers() & Qt::ShiftModifier)) {
                d.pressedOnSelection = position;
                return;
            }
            d.dragging = true;
            return d.moveTo(hit.caret, (event->modifiers() & Qt::ShiftModifier) != 0);
        }
        // Where the system has a selection clipboard, a middle click puts the caret there and
        // inserts its text, replacing no selection.
        case Qt::MiddleButton: {
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (d.readOnly || !clipboard->supportsSelection())
                return;
            d.moveTo(d.offsetAt(position), false);
            const std::optional<ByteText> bytes = orOutOfMemory([clipboard] {
                return ByteMimeData::pasteBytes(clipboard->mimeData(QClipboard::Selection));
            });
            if (bytes)
                d.replace(d.caret, d.caret, *bytes, false);
            return;
        }
        case Qt::RightButton:
            // The pop-up menu then acts on the view; the widget's context menu request shows it.
            setFocus(Qt::MouseFocusReason);
            return;
        default:
            event->ignore();
        }
    });
}

// Only moves with the left button held act: a drag of the selection once past the system's
// distance, else the selection follows the mouse and auto-scroll runs while it is outside.
void ByteView::mouseMoveEvent(QMouseEvent* event) {
    Impl& d = *impl_;
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint position = event->position().toPoint();
    toolkit::guarded([&] {
        if (d.pressedOnSelection) {
            if ((position - *d.pressedOnSelection).manhattanLength() >=
                QApplication::startDragDistance())
                d.startDrag();
            return;
        }
        if (!d.dragging)
            return;
        d.dragPosition = position;
        d.moveTo(d.offsetAt(position), true);
        if (viewport()->rect().contains(position))
            d.autoScroll.stop();
        else if (!d.autoScroll.isActive())
            d.autoScroll.start();
    });
}

// A selection made by the mouse becomes the system's selection clipboard, where there is one.
void ByteView::mouseReleaseEvent(QMouseEvent* event) {
    Impl& d = *impl_;
    if (event->button() != Qt::LeftButton)
        return;
    d.dragging = false;
    d.autoScroll.stop();
    toolkit::guarded([&] {
        // Pressed on the selection and let go without dragging: a click there.
        if (const std::optional<QPoint> pressed = std::exchange(d.pressedOnSelection, {}))
            return d.moveTo(d.offsetAt(*pressed), false);
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (hasSelection() && clipboard->supportsSelection()) {
            auto* mime = orOutOfMemory([&] {
                return new ByteMimeData(d.document.snapshot(d.selectionStart(), d.selectionEnd()));
            });
            clipboard->setMimeData(mime, QClipboard::Selection);
        }
    });
}

// Selects the word under the mouse; the press on a selection is forgotten so the release does not
// turn into a click.
void ByteView::mouseDoubleClickEvent(QMouseEvent* event) {
    Impl& d = *impl_;
    if (event->button() != Qt::LeftButton)
        return;
    d.pressedOnSelection.reset();
    toolkit::guarded([&] {
        const toolkit::ByteRange word = d.wordAt(d.offsetAt(event->position().toPoint()));
        d.anchor = word.from;
        d.moveTo(word.to, true);
    });
}

void ByteView::dragEnterEvent(QDragEnterEvent* event) {
    if (impl_->takesDrop(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The drop caret follows the mouse even over the dragged text itself, where the drop is refused.
void ByteView::dragMoveEvent(QDragMoveEvent* event) {
    Impl& d = *impl_;
    if (!d.takesDrop(*event))
        return event->ignore();
    const std::size_t at = d.offsetAt(event->position().toPoint());
    // Into the text being dragged: nowhere to go.
    const bool intoItself =
        event->source() == this && at >= d.selectionStart() && at <= d.selectionEnd();
    d.dropCaret = at;
    viewport()->update();
    if (intoItself)
        event->ignore();
    else
        event->acceptProposedAction();
}

void ByteView::dragLeaveEvent(QDragLeaveEvent* /*event*/) {
    impl_->dropCaret.reset();
    viewport()->update();
}

// A move within the view removes the text where it was and inserts it where dropped, keeping
// offsets valid: with 10..15 moved to 30, inserting first at 30 and then removing 10..15 leaves it
// at 25; before the selection, removing first leaves the drop point unchanged.
void ByteView::dropEvent(QDropEvent* event) {
    Impl& d = *impl_;
    d.dropCaret.reset();
    viewport()->update();
    if (!d.takesDrop(*event))
        return event->ignore();
    toolkit::guarded([&] {
        const std::optional<ByteText> bytes =
            orOutOfMemory([event] { return ByteMimeData::pasteBytes(event->mimeData()); });
        std::size_t at = d.offsetAt(event->position().toPoint());
        const std::size_t from = d.selectionStart();
        const std::size_t to = d.selectionEnd();
        const bool within = event->source() == this && event->dropAction() == Qt::MoveAction;
        if (!bytes || (within && at >= from && at <= to))
            return event->ignore();
        if (within) {
            // Taken away where it was, put in where it was dropped.
            if (at > to) {
                d.replace(at, at, *bytes, false);
                d.replace(from, to, {}, false);
                at -= to - from;
            } else {
                d.replace(from, to, {}, false);
                d.replace(at, at, *bytes, false);
            }
            d.movedWithin = true;
        } else {
            d.replace(at, at, *bytes, false);
        }
        d.anchor = at;
        // The dropped text ends up selected, caret after it.
        d.moveTo(at + bytes->size(), true);
        event->acceptProposedAction();
    });
}

void ByteView::inputMethodEvent(QInputMethodEvent* event) {
    toolkit::guarded([&] { impl_->inputMethod(*event); });
}

// Committed text replaces the selection, or a span the input method names relative to the caret. A
// preedit only changes what is drawn.
void ByteView::Impl::inputMethod(QInputMethodEvent& event) {
    if (readOnly)
        return event.ignore();
    if (!event.commitString().isEmpty() || event.replacementLength() > 0) {
        std::size_t from = selectionStart();
        std::size_t to = selectionEnd();
        if (event.replacementLength() > 0) {
            // Counted in UTF-16 units of the text around the caret, from the caret.
            const Surrounding around = surrounding();
            // Positions are in UTF-16 units of the surrounding text, counted from the caret's:
            // caret at 5, start -2 and length 2 give units 3 to 5, turned back into offsets[3] and
            // offsets[5], both held within the list.
            const int last = static_cast<int>(around.offsets.size()) - 1;
            const int start =
                std::clamp(around.position(caret) + event.replacementStart(), 0, last);
            from = around.offsets[static_cast<std::size_t>(start)];
            to = around.offsets[static_cast<std::size_t>(
                std::clamp(start + event.replacementLength(), 0, last))];
        }
        const ByteText bytes =
            orOutOfMemory([&event] { return cp932::encode(event.commitString()); });
        replace(from, to, bytes, true);
    } else if (!event.preeditString().isEmpty() && anchor != caret) {
        // Composing replaces the selection, as typing does.
        replace(selectionStart(), selectionEnd(), {}, false);
    }
    preedit = event.preeditString();
    // The preedit's cursor sits at its end unless a Cursor attribute puts it elsewhere, held
    // within the preedit.
    preeditCursor = static_cast<int>(preedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            preeditCursor = std::clamp(attribute.start, 0, static_cast<int>(preedit.size()));
    }
    showCaret();
    view.viewport()->update();
    view.updateMicroFocus();
    event.accept();
}

// All positions answered are in the surrounding text's UTF-16 units, consistent with inputMethod.
QVariant ByteView::inputMethodQuery(Qt::InputMethodQuery query) const {
    Impl& d = *impl_;
    switch (query) {
    case Qt::ImEnabled:
        return !d.readOnly;
    case Qt::ImHints:
        return static_cast<int>(inputMethodHints());
    case Qt::ImFont:
        return d.widths.font();
    case Qt::ImCursorRectangle: {
        LineColumns::Budget budget{PaintBudgetBytes};
        // Viewport coordinates moved into the widget's; an unmeasured caret gives an empty
        // rectangle.
        const QRectF rect = d.caretRect(d.caret, budget).value_or(QRectF());
        return rect.translated(viewport()->pos()).toAlignedRect();
    }
    case Qt::ImSurroundingText:
        return d.surrounding().text;
    case Qt::ImCursorPosition:
        return d.surrounding().position(d.caret);
    case Qt::ImAnchorPosition: {
        const Impl::Surrounding around = d.surrounding();
        // An anchor outside the surrounding span is reported at its nearer edge.
        return around.position(std::clamp(d.anchor, around.offsets.front(), around.offsets.back()));
    }
    case Qt::ImTextBeforeCursor: {
        const Impl::Surrounding around = d.surrounding();
        return around.text.left(around.position(d.caret));
    }
    case Qt::ImTextAfterCursor: {
        const Impl::Surrounding around = d.surrounding();
        return around.text.mid(around.position(d.caret));
    }
    case Qt::ImCurrentSelection: {
        // A selection longer than SurroundingBytes is reported as empty.
        if (d.selectionEnd() - d.selectionStart() > SurroundingBytes)
            return QString();
        return cp932::viewText(d.document.copy(d.selectionStart(), d.selectionEnd()));
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void ByteView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    impl_->showCaret();
    viewport()->update();
}

void ByteView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    impl_->blink.stop();
    viewport()->update();
}

// Every measurement depends on the font, so all are dropped and the widest width starts again from
// zero.
void ByteView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    Impl& d = *impl_;
    switch (event->type()) {
    case QEvent::FontChange:
        d.widths.setFont(font());
        d.columns.clear();
        d.widest = 0;
        d.updateScrollBars();
        viewport()->update();
        updateMicroFocus();
        break;
    case QEvent::PaletteChange:
    case QEvent::ActivationChange:
    case QEvent::EnabledChange:
        viewport()->update();
        break;
    default:
        break;
    }
}

// Returning false while editable keeps Tab in keyPressEvent, where it types a tab; a read-only
// view lets Tab move focus.
bool ByteView::focusNextPrevChild(bool next) {
    // Tab is a character here.
    if (!impl_->readOnly)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}
