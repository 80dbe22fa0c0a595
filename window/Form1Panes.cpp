// SPDX-License-Identifier: MIT
// Moving between the window's two panes from the keyboard: the entry field at the top (the URL
// box, or the proxy box while it shows) and the answer view. The answer view takes the Tab key
// as a character and stays out of the Tab order; F6 and Shift+F6 go in and out of it.

#include "window/Form1.h"

#include "window/toolkit/ByteView.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace {

bool holdsFocus(const QWidget* pane) {
    const QWidget* focused = QApplication::focusWidget();
    return focused != nullptr && (focused == pane || pane->isAncestorOf(focused));
}

// As a shortcut gives it: a one-line field then holds its text selected, ready to retype.
void focusPane(QWidget* pane) {
    pane->setFocus(Qt::ShortcutFocusReason);
}

QWidget* entryField(const TForm1& form) {
    return form.Proxy->isChecked() ? static_cast<QWidget*>(form.edtProxyUrl) : form.cboUrl;
}

} // namespace

// From the answer view to the entry field; from anywhere else into the answer view.
void TForm1::nextPaneKey(QObject* /*Sender*/) {
    focusPane(holdsFocus(redResult) ? entryField(*this) : redResult);
}

// From the entry field to the answer view; from anywhere else to the entry field.
void TForm1::previousPaneKey(QObject* /*Sender*/) {
    QWidget* entry = entryField(*this);
    focusPane(holdsFocus(entry) ? redResult : entry);
}
