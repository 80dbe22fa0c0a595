/*
 * Connects the program's byte texts, which cp932::decode and cp932::encode convert, with Qt
 * widgets that hold QString: each setter decodes and each getter encodes. The answer view also
 * converts line breaks, CR LF and a lone CR to LF on the way in and each LF back to CR LF on the
 * way out. The file also keeps the title used by error boxes and provides a busy pointer.
 * guarded() runs a step and shows any AppError or standard exception in an error box, or passes it
 * to the presenter when one has been installed.
 */
#include "window/Toolkit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

namespace toolkit {

namespace {

// A function-local static gives one title shared by every caller, set by setApplicationTitle.
ByteText& titleStore() {
    static ByteText title;
    return title;
}

// This stays empty until setErrorBoxPresenter is called. While it is set, showErrorBox hands it
// the title and text instead of opening a box.
std::function<void(const QString&, const QString&)>& errorPresenter() {
    static std::function<void(const QString&, const QString&)> presenter;
    return presenter;
}

// Line breaks of the view's own text become "\n" for Qt.
QString toViewString(std::string_view bytes) {
    QString s = cp932::decode(bytes);
    // CR LF must be replaced before a lone CR; the other order would turn each pair into two
    // breaks.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

ByteText fromViewString(const QString& s) {
    const ByteText lf = cp932::encode(s);
    ByteText out;
    // Every LF gains a CR, so "a\nb" comes back as "a\r\nb". The reserve allows about one break
    // per 32 bytes.
    out.reserve(lf.size() + lf.size() / 32);
    for (char c : lf) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

ByteText text(const QLineEdit* edit) { return cp932::encode(edit->text()); }
void setText(QLineEdit* edit, std::string_view bytes) { edit->setText(cp932::decode(bytes)); }
ByteText text(const QComboBox* combo) { return cp932::encode(combo->currentText()); }
void setText(QComboBox* combo, std::string_view bytes) { combo->setEditText(cp932::decode(bytes)); }
void setText(QLabel* label, std::string_view bytes) { label->setText(cp932::decode(bytes)); }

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
    // The blocker hides the insertion's temporary change of current item. The edit text is
    // restored only when the insertion changed it.
    const QSignalBlocker blocker(combo);
    combo->insertItem(position, cp932::decode(bytes));
    if (combo->currentText() != editText) {
        combo->setCurrentIndex(-1);
        combo->setEditText(editText);
    }
}

ByteText viewText(const QPlainTextEdit* view) { return fromViewString(view->toPlainText()); }

ByteText selectedText(const QPlainTextEdit* view) {
    QString s = view->textCursor().selectedText();
    // Qt's selection marks line breaks with the paragraph separator, which is turned into LF
    // before the usual CR LF conversion.
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return fromViewString(s);
}

void setViewText(QPlainTextEdit* view, std::string_view bytes) {
    view->setPlainText(toViewString(bytes));
}

void appendLines(QPlainTextEdit* view, const std::vector<std::string_view>& lines) {
    if (lines.empty())
        return;
    QString block;
    // The lines are joined with LF so that one appendPlainText call adds them all.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            block += QLatin1Char('\n');
        block += cp932::decode(lines[i]);
    }
    view->appendPlainText(block);
}

// This follows the same rule as the shared line splitter: "a\r\n" gives ["a"], and "\n\n" gives
// ["", ""].
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

void setApplicationTitle(std::string_view title) { titleStore().assign(title); }

ByteText applicationTitle(std::size_t maxBytes) {
    const ByteText& title = titleStore();
    if (title.size() <= maxBytes)
        return title;
    // Walk characters so a double-byte character is never cut in half.
    std::size_t end = 0;
    while (end < title.size()) {
        const auto lead = static_cast<unsigned char>(title[end]);
        // The lead-byte ranges mark a two-byte character, but a lead byte in the last position
        // counts as one byte. A character that would pass maxBytes is left out entirely.
        const bool doubleByte = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) &&
                                end + 1 < title.size();
        const std::size_t next = end + (doubleByte ? 2 : 1);
        if (next > maxBytes)
            break;
        end = next;
    }
    return title.substr(0, end);
}

void setBusyPointer(bool busy) {
    // Only one override is pushed however often busy is set. Clearing pops every stacked override,
    // including any pushed elsewhere.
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
    // Every message gets a full stop here, so callers pass messages without one.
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

// AppError is caught before std::exception, so its own message is shown. Anything not derived from
// std::exception passes through.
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
