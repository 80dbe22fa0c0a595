// SPDX-License-Identifier: MIT
// Editing commands of the Edit menu and the result view's pop-up menu. A command acts on the
// listed control that has the focus, else on the URL box; the focus is never moved.

#include "window/Form1.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/MenuKeyboard.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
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
bool hasSelection(const ByteView* view) {
    return view->hasSelection();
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

void deleteSelection(ByteView* view) {
    view->deleteSelection();
}

// Copy and select all: the result view, a focused display or the proxy field, else the URL box.
template <typename Operation> void onTextRead(const TForm1& form, Operation operation) {
    const QWidget* focused = focusedControl(&form);
    if (focused == form.redResult)
        return operation(form.redResult);
    QLineEdit* edit =
        firstFocused(focused, {form.edtServer, form.edtProxy, form.edtRequest, form.edtProxyUrl});
    operation(edit != nullptr ? edit : form.cboUrl->lineEdit());
}

// Undo, cut, paste and delete: the result view or the proxy field, else the URL box. A disabled
// URL box (during a run) is left alone: its text drives the target the worker uses.
template <typename Operation> void onTextChange(const TForm1& form, Operation operation) {
    const QWidget* focused = focusedControl(&form);
    if (focused == form.redResult)
        operation(form.redResult);
    else if (focused == form.edtProxyUrl)
        operation(form.edtProxyUrl);
    else if (form.cboUrl->isEnabled())
        operation(form.cboUrl->lineEdit());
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
    onTextChange(*this, [](auto* control) { control->undo(); });
}

void TForm1::Cut1Click(QObject* /*Sender*/) {
    onTextChange(*this, [](auto* control) { control->cut(); });
}

void TForm1::Copy1Click(QObject* /*Sender*/) {
    onTextRead(*this, [](auto* control) { control->copy(); });
}

void TForm1::Paste1Click(QObject* /*Sender*/) {
    onTextChange(*this, [](auto* control) { control->paste(); });
}

void TForm1::Del1Click(QObject* /*Sender*/) {
    onTextChange(*this, [](auto* control) { deleteSelection(control); });
}

void TForm1::SelectAll1Click(QObject* /*Sender*/) {
    onTextRead(*this, [](auto* control) { control->selectAll(); });
}
