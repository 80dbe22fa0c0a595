// Editing commands of the Edit menu and the result view's pop-up menu. A command acts on the
// listed control that has the focus, else on the URL box; the focus is never moved.

#include "window/Form1.h"
#include "window/MenuKeyboard.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <initializer_list>

namespace {

// The control that counts as focused, also while the menu bar is worked from the keyboard.
const QWidget* focusedControl(const TForm1* form) {
    const auto* keyboard = form->findChild<MenuKeyboard*>(QString(), Qt::FindDirectChildrenOnly);
    return keyboard != nullptr ? keyboard->focusedControl() : QApplication::focusWidget();
}

bool hasSelection(const QLineEdit* edit) {
    return edit->hasSelectedText();
}
bool hasSelection(const QPlainTextEdit* view) {
    return view->textCursor().hasSelection();
}

bool clipboardHoldsText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

QLineEdit* firstFocused(const QWidget* focused, std::initializer_list<QLineEdit*> edits) {
    for (QLineEdit* edit : edits) {
        if (edit == focused)
            return edit;
    }
    return nullptr;
}

// Unlike QLineEdit::del(), never takes the character after the cursor.
void deleteSelection(QLineEdit* edit) {
    if (edit->hasSelectedText())
        edit->del();
}

void deleteSelection(QPlainTextEdit* view) {
    if (view->isReadOnly())
        return;
    QTextCursor cursor = view->textCursor();
    cursor.removeSelectedText();
    view->setTextCursor(cursor);
}

// Where a command that reads text goes when the result view does not have the focus.
QLineEdit* readTarget(const QWidget* focused, std::initializer_list<QLineEdit*> tested,
                      QComboBox* urlBox) {
    QLineEdit* edit = firstFocused(focused, tested);
    return edit != nullptr ? edit : urlBox->lineEdit();
}

// Where a command that changes text goes when the result view does not have the focus. A
// disabled URL box (during a run) is left alone: its text drives the target the worker uses.
QLineEdit* editTarget(const QWidget* focused, QLineEdit* proxyField, QComboBox* urlBox) {
    if (proxyField == focused)
        return proxyField;
    return urlBox->isEnabled() ? urlBox->lineEdit() : nullptr;
}

} // namespace

void TForm1::Edit1Click(QObject* /*Sender*/) {
    const auto offer = [this](bool undo, bool cut, bool copy, bool paste, bool del) {
        Undo1->setEnabled(undo);
        Cut1->setEnabled(cut);
        Copy1->setEnabled(copy);
        Paste1->setEnabled(paste);
        Del1->setEnabled(del);
    };
    const QWidget* focused = focusedControl(this);
    const bool pasteable = clipboardHoldsText();
    if (QLineEdit* display = firstFocused(focused, {edtServer, edtProxy, edtRequest})) {
        offer(false, false, hasSelection(display), false, false);
    } else if (focused == redResult) {
        const bool selected = hasSelection(redResult);
        offer(true, selected, selected, pasteable, selected);
    } else if (focused == edtProxyUrl) {
        const bool selected = hasSelection(edtProxyUrl);
        offer(true, selected, selected, pasteable, selected);
    } else {
        const bool selected = hasSelection(cboUrl->lineEdit());
        const bool editable = cboUrl->isEnabled();
        offer(false, selected && editable, selected, pasteable && editable, selected && editable);
    }
}

void TForm1::PopupMenu1Popup(QObject* /*Sender*/) {
    redResult->setFocus();
    Undo2->setEnabled(true);
    Paste2->setEnabled(clipboardHoldsText());
    const bool selected = hasSelection(redResult);
    Open2->setEnabled(selected);
    SelectAll2->setEnabled(true);
    Cut2->setEnabled(selected);
    Copy2->setEnabled(selected);
    Del2->setEnabled(selected);
}

void TForm1::Undo1Click(QObject* /*Sender*/) {
    const QWidget* focused = focusedControl(this);
    if (focused == redResult)
        redResult->undo();
    else if (QLineEdit* edit = editTarget(focused, edtProxyUrl, cboUrl))
        edit->undo();
}

void TForm1::Cut1Click(QObject* /*Sender*/) {
    const QWidget* focused = focusedControl(this);
    if (focused == redResult)
        redResult->cut();
    else if (QLineEdit* edit = editTarget(focused, edtProxyUrl, cboUrl))
        edit->cut();
}

void TForm1::Copy1Click(QObject* /*Sender*/) {
    const QWidget* focused = focusedControl(this);
    if (focused == redResult)
        redResult->copy();
    else
        readTarget(focused, {edtServer, edtProxy, edtRequest, edtProxyUrl}, cboUrl)->copy();
}

void TForm1::Paste1Click(QObject* /*Sender*/) {
    const QWidget* focused = focusedControl(this);
    if (focused == redResult)
        redResult->paste();
    else if (QLineEdit* edit = editTarget(focused, edtProxyUrl, cboUrl))
        edit->paste();
}

void TForm1::Del1Click(QObject* /*Sender*/) {
    const QWidget* focused = focusedControl(this);
    if (focused == redResult)
        deleteSelection(redResult);
    else if (QLineEdit* edit = editTarget(focused, edtProxyUrl, cboUrl))
        deleteSelection(edit);
}

void TForm1::SelectAll1Click(QObject* /*Sender*/) {
    const QWidget* focused = focusedControl(this);
    if (focused == redResult)
        redResult->selectAll();
    else
        readTarget(focused, {edtServer, edtProxy, edtRequest, edtProxyUrl}, cboUrl)->selectAll();
}
