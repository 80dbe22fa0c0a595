// SPDX-License-Identifier: MIT
#pragma once
// Puts byte text into a plain-text view a slice at a time from the event loop. A text of many
// lines costs the view a few microseconds per line; put in at once, a large answer or file
// would hold the window's thread for seconds.
//
// The view always holds an exact beginning of the final text: lines are split at CR LF, lone
// CR and lone LF, also where a CR and its LF or the two bytes of a character arrive apart.
// A line longer than LineChars goes in as several blocks (see toolkit::ContinuedLine), and a
// line longer than a piece a piece at a time, so that no line costs the view a long layout.

#include "window/ByteText.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTextCursor>
#include <QTimer>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

class QPlainTextEdit;

class ViewFill : public QObject {
public:
    ViewFill(QPlainTextEdit* view, QObject* parent);
    ~ViewFill() override;
    ViewFill(const ViewFill&) = delete;
    ViewFill& operator=(const ViewFill&) = delete;

    // Runs each time a fill has put its whole text into the view, or has given up.
    void setOnDone(std::function<void()> onDone);

    // The view's whole text becomes `bytes`: the first slice now, the rest from the event loop.
    // A fill still going is dropped.
    void replace(ByteText bytes);

    // A text that arrives in pieces (a run's answer): the view is emptied and shows the text
    // as it comes, following its end while the user leaves the view at the end.
    void startStream();
    // The next piece; ignored once the view has been given other text meanwhile.
    void append(std::string_view bytes);
    // The stream is over and `whole` is all of it. The view ends holding exactly `whole`, even
    // when it was edited or given other text meanwhile, and shows its beginning.
    void endStream(std::string_view whole);

    // Text is still to come into the view: a stream not yet over, or bytes not yet put in.
    bool filling() const { return active_; }
    // Puts every byte received so far into the view now, holding the window's thread as long
    // as that takes: for commands that read the whole text.
    void finish();

    // The most one slice may take, and what one insertion may hold, so that a slice stays far
    // below a tenth of a second on a busy machine.
    static constexpr int SliceMs = 15;
    static constexpr std::size_t PieceBytes = 256 * 1024;
    static constexpr std::size_t PieceLines = 4096;
    // The longest block: the view lays out each block it shows whole, some twenty at a time.
    static constexpr qsizetype LineChars = 1024;
    static constexpr int PaintEveryMs = 50;
    // A view of at least so many lines is emptied by swapping in an empty document.
    static constexpr int RetireBlocks = 50'000;

private:
    void reset();
    void watchDocument();
    void emptyTheView();
    void schedule();
    void fillSlice(int budgetMs);
    bool insertPiece();
    QString takePiece();
    std::size_t pieceEnd(std::string_view rest) const;
    void findCuts(const QString& piece);
    void closeEditBlock();
    void holdPaint();
    void releasePaint();
    void complete();
    void giveUp();
    std::size_t unread() const { return pending_.size() - offset_; }

    QPlainTextEdit* view_;
    QTimer timer_;
    std::function<void()> onDone_;

    // Bytes not yet in the view start at offset_.
    ByteText pending_;
    std::size_t offset_ = 0;
    // Line break bytes among those, while a stream arrives.
    std::size_t breaksUnread_ = 0;
    // Characters in the view's last block.
    qsizetype lineChars_ = 0;
    // Where in the piece being put in blocks begin that continue a line.
    std::vector<qsizetype> continued_;
    // The last byte put in was a CR: an LF right after it belongs to the same line break.
    bool afterCr_ = false;
    // No more bytes will come after those pending.
    bool ended_ = true;
    bool streaming_ = false;
    // Bytes the stream took; the whole text continues after them.
    std::size_t streamed_ = 0;
    // Someone else changed the view during the stream, or a piece could not be kept.
    bool streamSpoilt_ = false;
    // A fill has begun and has not yet put in its last byte nor given up.
    bool active_ = false;
    bool emptyView_ = true;
    bool inserting_ = false;
    bool undoHeld_ = false;
    bool undoWas_ = true;
    std::optional<QTextCursor> editBlock_;
    bool paintHeld_ = false;
    QElapsedTimer sincePaint_;

    // Documents of earlier texts being freed.
    struct Retiring {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Retiring> retiring_;
};
