// SPDX-License-Identifier: MIT
#pragma once
// The result view: an editable plain-text view whose document is code page 932 bytes (see
// ByteDocument). Only the lines being painted are decoded, with the program's one codec, so
// an answer of any size or line shape costs the bytes and a few bytes per line, and no
// action holds the window longer than painting a screenful does.
//
// It behaves as a plain-text edit with no word wrap and both scroll bars always on: caret and
// selection by mouse and keys (never inside a double-byte character), typing, Tab, Enter,
// Backspace/Delete, multi-level undo, input methods, the clipboard (plain Unicode text for
// other programs plus the raw bytes under the program's own type, which paste prefers), the
// widget's font (fixed-pitch or not) and palette (QPalette::Base and Text).

#include "window/ByteDocument.h"
#include "window/ByteText.h"

#include <QAbstractScrollArea>
#include <memory>

class TextStore;

class ByteView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ByteView(QWidget* parent = nullptr);
    ~ByteView() override;

    // The whole text; caret and view at its beginning, nothing selected. Undo history goes.
    const ByteDocument& document() const;
    void setDocument(ByteDocument document);
    void clear();

    // A run's answer: emptied at its start, then shown as it arrives (whole lines only, the
    // view following the end while the user leaves the caret there), then the whole answer.
    void startStream();
    // `store` holds `size` bytes now; called on the window's thread while the writer waits.
    void streamTo(std::shared_ptr<const TextStore> store, std::size_t size);
    // Ends holding exactly the whole store, even when edited meanwhile, showing its beginning.
    void endStream(std::shared_ptr<const TextStore> store);

    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    // Editing commands; each a no-op where it has nothing to act on. Memory running out makes
    // one fail with toolkit::AppError, changing nothing.
    bool hasSelection() const;
    ByteText selectedBytes() const;
    void undo();
    void cut();
    void copy() const;
    void paste();
    void deleteSelection();
    void selectAll();

    // For tests and the form: caret and selection as byte offsets (anchor, caret).
    std::size_t caret() const;
    std::size_t anchor() const;
    void select(std::size_t anchor, std::size_t caret);

    // A frozen copy of the whole text for saving on another thread.
    ByteDocument::Snapshot snapshot() const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // The text changed by an edit of the user (not by setDocument/stream).
    void edited();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
