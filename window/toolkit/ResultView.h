// SPDX-License-Identifier: MIT
#pragma once
// The result view: a plain-text view that holds a long line as several blocks (see
// toolkit::ContinuedLine) and yet works on it as one line: copy, cut and drag give it whole,
// Enter and pasted line breaks start lines of their own, and Backspace or Delete where the
// view has cut it take a character, as inside the line.

#include <QPlainTextEdit>

class ResultView : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
};
