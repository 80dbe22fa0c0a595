// SPDX-License-Identifier: MIT
#include "window/toolkit/Toolkit.h"

#include "request/TextRules.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>

#include <utility>

namespace toolkit {

namespace {

ByteText& titleStore() {
    static ByteText title;
    return title;
}

std::function<void(const QString&, const QString&)>& errorPresenter() {
    static std::function<void(const QString&, const QString&)> presenter;
    return presenter;
}

} // namespace

ByteText text(const QLineEdit* edit) {
    return cp932::encode(edit->text());
}
// A text the program puts into a line is read from its start: a long request line must show
// its method, a long URL its host.
void setText(QLineEdit* edit, std::string_view bytes) {
    edit->setText(cp932::decode(bytes));
    edit->setCursorPosition(0);
}
ByteText text(const QComboBox* combo) {
    return cp932::encode(combo->currentText());
}
// The URL box keeps the user's caret when its text stays as typed, as the execute command's
// trim mostly leaves it.
void setText(QComboBox* combo, std::string_view bytes) {
    const QString text = cp932::decode(bytes);
    if (text == combo->currentText())
        return;
    const QSignalBlocker blocker(combo);
    combo->setEditText(text);
    if (QLineEdit* line = combo->lineEdit())
        line->setCursorPosition(0);
}
void setText(QLabel* label, std::string_view bytes) {
    label->setText(cp932::decode(bytes));
}

int findTextIgnoringCase(const QComboBox* combo, std::string_view bytes) {
    const std::string wanted = foldLetterCase(bytes);
    for (int i = 0; i < combo->count(); ++i)
        if (foldLetterCase(cp932::encode(combo->itemText(i))) == wanted)
            return i;
    return -1;
}

void insertItem(QComboBox* combo, int position, std::string_view bytes) {
    // Qt makes the first item of an empty list current, which would rewrite the edit text.
    // The edit text comes back with the caret where it was.
    const QString editText = combo->currentText();
    QLineEdit* line = combo->lineEdit();
    const int caret = line ? line->cursorPosition() : 0;
    const QSignalBlocker blocker(combo);
    combo->insertItem(position, cp932::decode(bytes));
    if (combo->currentText() != editText) {
        combo->setCurrentIndex(-1);
        combo->setEditText(editText);
        if (line)
            line->setCursorPosition(caret);
    }
}

void selectAll(QLineEdit* edit) {
    const int length = static_cast<int>(edit->text().size());
    edit->setSelection(length, -length);
}

void setApplicationTitle(std::string_view title) {
    titleStore().assign(title);
}

ByteText applicationTitle(std::size_t maxBytes) {
    const ByteText& title = titleStore();
    if (title.size() <= maxBytes)
        return title;
    // Walk characters so a double-byte character is never cut in half.
    std::size_t end = 0;
    while (end < title.size()) {
        const bool doubleByte = cp932::isLeadByte(title[end]) && end + 1 < title.size();
        const std::size_t next = end + (doubleByte ? 2 : 1);
        if (next > maxBytes)
            break;
        end = next;
    }
    return title.substr(0, end);
}

void setTitle(QWidget* window, std::string_view title) {
    setApplicationTitle(title);
    window->setWindowTitle(cp932::decode(applicationTitle()));
}

void setBusyPointer(bool busy) {
    if (busy && !QApplication::overrideCursor())
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else if (!busy)
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
}

AppError::AppError(QString message)
    : std::runtime_error(message.toStdString()), message_(std::move(message)) {}

void showErrorBox(const QString& message) {
    const QString title = cp932::decode(titleStore());
    const QString text = message + QLatin1Char('.');
    if (errorPresenter()) {
        errorPresenter()(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void setErrorBoxPresenter(std::function<void(const QString&, const QString&)> presenter) {
    errorPresenter() = std::move(presenter);
}

void guarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        showErrorBox(e.message());
    } catch (const std::exception& e) {
        showErrorBox(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace toolkit
