#include "window/toolkit/Toolkit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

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

// Line breaks of the view's own text become "\n" for Qt, in one pass: QString::replace moves
// the rest of the text for every batch of matches, quadratic on an answer of many megabytes.
QString toViewString(std::string_view bytes) {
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

// Lines appended to a view reach it in batches. A shown view lays out its last screenful at
// every insertion and repaints after it, which, once per received chunk, costs many times what
// receiving the answer does; batched, the view is refreshed a few dozen times a second.
class PendingLines : public QObject {
public:
    // How long appended lines may wait before the view shows them.
    static constexpr int RefreshMs = 50;
    // Waiting lines go into the document once they reach this size, so that one insertion
    // never holds the window's thread long; they are painted at the next refresh.
    static constexpr qsizetype MaxChars = 64 * 1024;

    static PendingLines* of(const QPlainTextEdit* view) {
        for (QObject* child : view->children())
            if (auto* pending = dynamic_cast<PendingLines*>(child))
                return pending;
        return nullptr;
    }
    static PendingLines& ensure(QPlainTextEdit* view) {
        PendingLines* pending = of(view);
        return pending ? *pending : *new PendingLines(view);
    }

    void add(const std::vector<std::string_view>& lines) {
        for (std::string_view line : lines) {
            if (waiting_)
                text_ += QLatin1Char('\n');
            text_ += cp932::decode(line);
            waiting_ = true;
        }
        if (text_.size() >= MaxChars) {
            holdPaint();
            insert();
        }
        if (!refresh_.isActive())
            refresh_.start();
    }

    // Everything appended is in the view and shown.
    void refresh() {
        refresh_.stop();
        insert();
        releasePaint();
    }

    void discard() {
        refresh_.stop();
        waiting_ = false;
        text_.clear();
        releasePaint();
    }

private:
    explicit PendingLines(QPlainTextEdit* view) : QObject(view), view_(view) {
        refresh_.setSingleShot(true);
        refresh_.setInterval(RefreshMs);
        connect(&refresh_, &QTimer::timeout, this, [this] { refresh(); });
    }

    // One insertion at the end of the document, as a new line; the view follows the end if it
    // showed it. The preview is replaced when the run ends, so it leaves no undo steps.
    void insert() {
        if (!waiting_)
            return;
        waiting_ = false;
        QTextDocument* document = view_->document();
        const bool undo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        view_->appendPlainText(std::exchange(text_, QString()));
        document->setUndoRedoEnabled(undo);
    }

    void holdPaint() {
        if (!paintHeld_ && view_->updatesEnabled()) {
            view_->setUpdatesEnabled(false);
            paintHeld_ = true;
        }
    }
    void releasePaint() {
        if (paintHeld_) {
            view_->setUpdatesEnabled(true);
            paintHeld_ = false;
        }
    }

    QPlainTextEdit* view_;
    QTimer refresh_;
    QString text_;
    bool waiting_ = false; // text_ holds at least one line, maybe an empty one
    bool paintHeld_ = false;
};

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
    if (PendingLines* pending = PendingLines::of(view))
        pending->refresh();
    return fromViewString(view->toPlainText());
}

ByteText selectedText(const QPlainTextEdit* view) {
    QString s = view->textCursor().selectedText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return fromViewString(s);
}

void setViewText(QPlainTextEdit* view, std::string_view bytes) {
    if (PendingLines* pending = PendingLines::of(view))
        pending->discard();
    view->setPlainText(toViewString(bytes));
}

void appendLines(QPlainTextEdit* view, const std::vector<std::string_view>& lines) {
    if (!lines.empty())
        PendingLines::ensure(view).add(lines);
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
        const auto lead = static_cast<unsigned char>(title[end]);
        const bool doubleByte =
            ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) &&
            end + 1 < title.size();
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
