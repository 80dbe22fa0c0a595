// SPDX-License-Identifier: MIT
#include "window/toolkit/ResultView.h"

#include "window/toolkit/Toolkit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// A marked block is one the view split off the line before it; an invalid block, past the end,
// never continues.
bool continuesLine(const QTextBlock& block) {
    return block.isValid() && block.blockFormat().boolProperty(toolkit::ContinuedLine);
}

} // namespace

QMimeData* ResultView::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* mime = new QMimeData;
    // The text comes from toolkit::viewString over the selected document range instead of Qt's own
    // selection text.
    mime->setText(toolkit::viewString(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

void ResultView::insertFromMimeData(const QMimeData* source) {
    // Read-only views and data without text get Qt's default handling.
    if (isReadOnly() || !source->hasText())
        return QPlainTextEdit::insertFromMimeData(source);
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // The selection's removal and the inserted lines share one edit block, so one undo takes back
    // the whole paste.
    toolkit::insertLines(cursor, source->text());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void ResultView::keyPressEvent(QKeyEvent* event) {
    QTextCursor cursor = textCursor();
    const int key = event->key();
    // The keypad flag is dropped so keypad Enter and keypad keys count as unmodified.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (isReadOnly())
        return QPlainTextEdit::keyPressEvent(event);
    // Shift+Enter too: Qt would put in a line separator, which no code page 932 byte stands for.
    const bool lineBreak = (key == Qt::Key_Return || key == Qt::Key_Enter) &&
                           (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier);
    // Other modified keys, such as shortcuts and Ctrl+Backspace, reach Qt unchanged.
    if (!lineBreak && modifiers != Qt::NoModifier)
        return QPlainTextEdit::keyPressEvent(event);
    if (lineBreak) {
        // Split from a block that continues a line, the new block would continue it too.
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        // A break goes in through insertLines, as a pasted one does, so the new block starts a
        // line of its own.
        toolkit::insertLines(cursor, u"\n");
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    // Joining the two blocks, as Qt would, would take no character.
    if (!cursor.hasSelection()) {
        // length() counts the block's separator, so a previous block holding "ab" has length 3 and
        // one of length 1 holds nothing to take.
        if (key == Qt::Key_Backspace && cursor.atBlockStart() && continuesLine(cursor.block()) &&
            cursor.block().previous().length() > 1) {
            // Steps over the block boundary first, so the deleted character is the last of the
            // previous block, not the boundary.
            cursor.movePosition(QTextCursor::PreviousCharacter);
            cursor.deletePreviousChar();
            setTextCursor(cursor);
            return;
        }
        if (key == Qt::Key_Delete && cursor.atBlockEnd() && continuesLine(cursor.block().next()) &&
            cursor.block().next().length() > 1) {
            // Mirror of Backspace: steps into the continuing block and deletes its first
            // character.
            cursor.movePosition(QTextCursor::NextCharacter);
            cursor.deleteChar();
            setTextCursor(cursor);
            return;
        }
    }
    // Everything else, including Backspace and Delete inside a block, is Qt's.
    QPlainTextEdit::keyPressEvent(event);
}
