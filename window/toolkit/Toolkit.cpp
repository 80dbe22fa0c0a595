// SPDX-License-Identifier: MIT
#include "window/toolkit/Toolkit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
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

ByteText fromViewString(const QString& s) {
    const ByteText lf = cp932::encode(s);
    const auto breaks = static_cast<std::size_t>(std::count(lf.begin(), lf.end(), '\n'));
    ByteText out(lf.size() + breaks, '\0');
    char* o = out.data();
    for (char c : lf) {
        if (c == '\n')
            *o++ = '\r';
        *o++ = c;
    }
    return out;
}

} // namespace

ByteText text(const QLineEdit* edit) {
    return cp932::encode(edit->text());
}
void setText(QLineEdit* edit, std::string_view bytes) {
    edit->setText(cp932::decode(bytes));
}
ByteText text(const QComboBox* combo) {
    return cp932::encode(combo->currentText());
}
void setText(QComboBox* combo, std::string_view bytes) {
    const QSignalBlocker blocker(combo);
    combo->setEditText(cp932::decode(bytes));
}
void setText(QLabel* label, std::string_view bytes) {
    label->setText(cp932::decode(bytes));
}

int findTextIgnoringCase(const QComboBox* combo, std::string_view bytes) {
    const QString wanted = cp932::decode(bytes);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void insertItem(QComboBox* combo, int position, std::string_view bytes) {
    // Qt makes the first item of an empty list current, which would rewrite the edit text.
    const QString editText = combo->currentText();
    const QSignalBlocker blocker(combo);
    combo->insertItem(position, cp932::decode(bytes));
    if (combo->currentText() != editText) {
        combo->setCurrentIndex(-1);
        combo->setEditText(editText);
    }
}

ByteText viewText(const QPlainTextEdit* view) {
    const QTextDocument* document = view->document();
    return fromViewString(viewString(document, 0, document->characterCount() - 1));
}

ByteText selectedText(const QPlainTextEdit* view) {
    const QTextCursor cursor = view->textCursor();
    return fromViewString(
        viewString(view->document(), cursor.selectionStart(), cursor.selectionEnd()));
}

QString viewString(const QTextDocument* document, int from, int to) {
    QString s;
    if (from >= to)
        return s;
    s.reserve(to - from);
    // Blocks share a handful of formats: each is asked once.
    int formatIndex = -1;
    bool continued = false;
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        const int start = block.position();
        if (start > to)
            break;
        if (block.blockFormatIndex() != formatIndex) {
            formatIndex = block.blockFormatIndex();
            continued = block.blockFormat().boolProperty(ContinuedLine);
        }
        if (start > from && !continued)
            s += QLatin1Char('\n');
        const int begin = std::max(from, start) - start;
        const int end = std::min(to, start + block.length() - 1) - start;
        if (end > begin)
            s += QStringView(block.text()).mid(begin, end - begin);
    }
    return s;
}

// Line breaks of the view's own text become "\n" for Qt, in one pass: QString::replace moves
// the rest of the text for every batch of matches, quadratic on an answer of many megabytes.
QString viewString(std::string_view bytes) {
    QString s = cp932::decode(bytes);
    if (s.isEmpty())
        return s;
    QChar* const begin = s.data();
    QChar* out = begin;
    const QChar* in = begin;
    const QChar* const end = begin + s.size();
    while (in != end) {
        QChar c = *in++;
        if (c == u'\r') {
            c = u'\n';
            if (in != end && *in == u'\n')
                ++in;
        }
        *out++ = c;
    }
    s.truncate(out - begin);
    return s;
}

void insertLines(QTextCursor& cursor, QStringView text) {
    // Qt gives a new block the format of the block it is split from.
    const auto found = std::find_if(text.begin(), text.end(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
    });
    const qsizetype lineBreak = found - text.begin();
    if (found == text.end() || !cursor.blockFormat().boolProperty(ContinuedLine)) {
        cursor.insertText(text.toString());
        return;
    }
    cursor.insertText(text.left(lineBreak).toString());
    QTextBlockFormat lineStart = cursor.blockFormat();
    lineStart.clearProperty(ContinuedLine);
    cursor.insertBlock(lineStart);
    const bool crLf = text.mid(lineBreak, 2) == u"\r\n";
    cursor.insertText(text.mid(lineBreak + (crLf ? 2 : 1)).toString());
}

void continueLine(QTextCursor& cursor) {
    QTextBlockFormat continued = cursor.blockFormat();
    continued.setProperty(ContinuedLine, true);
    cursor.insertBlock(continued);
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
