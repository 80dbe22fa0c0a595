// SPDX-License-Identifier: MIT
#pragma once
// The thin layer over Qt that gives the window's handlers byte-text operations.
// Every text crossing here is code page 932 bytes; conversion is Cp932Codec's alone.

#include "window/toolkit/Cp932Codec.h"

#include <QString>
#include <functional>
#include <stdexcept>
#include <string_view>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace toolkit {

// One-line edits, combo boxes and status panels. Setting the text of a one-line edit raises
// its change signal exactly as typing does; setting a combo box's text raises nothing, so that
// only the user's typing and choices from its list reach its change handler. A text set here
// shows its beginning, with the caret before it.
ByteText text(const QLineEdit* edit);
void setText(QLineEdit* edit, std::string_view bytes);
ByteText text(const QComboBox* combo);
void setText(QComboBox* combo, std::string_view bytes);
void setText(QLabel* label, std::string_view bytes);
// Selects the whole text with the caret at its start, so that its beginning stays in view.
void selectAll(QLineEdit* edit);

// Combo box history. Letter case is ignored as foldLetterCase (request/TextRules.h) folds it.
int findTextIgnoringCase(const QComboBox* combo, std::string_view bytes);
// Inserts into the drop-down list without touching the edit text.
void insertItem(QComboBox* combo, int position, std::string_view bytes);

// Application title: kept whole, read back at most maxBytes without cutting a character.
void setApplicationTitle(std::string_view title);
ByteText applicationTitle(std::size_t maxBytes = 255);
// A title change: the application title first, then the window's caption from its read-back.
void setTitle(QWidget* window, std::string_view title);

// Busy pointer for the whole application.
void setBusyPointer(bool busy);

// A failure inside a handler; its message is shown by the error box.
class AppError : public std::runtime_error {
public:
    explicit AppError(QString message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Stop icon, one OK button, the application title; the message followed by ".".
void showErrorBox(const QString& message);
// Tests replace the modal box; an empty function restores it.
void setErrorBoxPresenter(std::function<void(const QString& title, const QString& text)> presenter);

// Runs f and shows any failure in the error box; the program goes on.
void guarded(const std::function<void()>& f);

// Program texts as the window shows them.
inline QString qs(std::string_view bytes) {
    return cp932::decode(bytes);
}

} // namespace toolkit
