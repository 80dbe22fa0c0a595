// SPDX-License-Identifier: MIT
// Starting, watching, cancelling and ending a run.

#include "request/HistoryEntry.h"
#include "request/TextRules.h"
#include "transfer/SharedTransfer.h"
#include "transfer/Sockets.h"
#include "transfer/TSockThread.h"
#include "window/Form1.h"
#include "window/Pictures.h"
#include "window/SharedSettings.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/ImageList.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <exception>
#include <memory>
#include <utility>

namespace {

// Holds a finished run's thread until the event loop that ran its end-of-run handler gets
// control back: the handler is still on the thread object's call stack while it runs, and
// a deferred delete is not carried out by a loop nested inside it.
class FinishedRun : public QObject {
public:
    FinishedRun(std::unique_ptr<TSockThread> thread, QObject* parent)
        : QObject(parent), thread_(std::move(thread)) {}

private:
    std::unique_ptr<TSockThread> thread_; // its destructor joins
};

} // namespace

void TForm1::btnExecClick(QObject* /*Sender*/) {
    // The run's state is single: a second run waits until the first has ended.
    if (runActive())
        return;
    lblProxyClick(this);
    toolkit::setText(cboUrl, trimControls(toolkit::text(cboUrl)));
    const ByteText url = toolkit::text(cboUrl);
    toolkit::setTitle(this, url + " - " + AppName);
    Timer1->start();
    rgrRequest->setEnabled(false);
    rgrVersion->setEnabled(false);
    btnCancel->setEnabled(true);
    btnExec->setEnabled(false);
    cboUrl->setEnabled(false);
    New1->setEnabled(false);
    toolkit::setBusyPointer(true);
    const ByteText entry = historyEntry(url);
    if (toolkit::findTextIgnoringCase(cboUrl, entry) < 0)
        toolkit::insertItem(cboUrl, 0, entry);
    retireResultText();
    redResult->startStream();
    try {
        worker_ = std::make_unique<TSockThread>(false);
    } catch (...) {
        // No run to wait for: back to idle at once, then the error box tells why.
        TSockThreadTerminate(this);
        throw;
    }
    btnCancel->setEnabled(true);
    btnCancel->setFocus();
}

void TForm1::TSockThreadTerminate(QObject* /*Sender*/) {
    if (worker_)
        (new FinishedRun(std::move(worker_), this))->deleteLater();
    // A run that could not even make its store ends with nothing received.
    std::exception_ptr failure;
    try {
        redResult->endStream(ResultText ? ResultText : std::make_shared<TextStore>());
    } catch (...) {
        // The window goes back to idle all the same; then the error box tells why.
        failure = std::current_exception();
    }
    rgrRequest->setEnabled(true);
    rgrVersion->setEnabled(true);
    btnCancel->setEnabled(false);
    btnExec->setEnabled(true);
    btnExec->setFocus();
    cboUrl->setEnabled(true);
    cboUrl->setFocus();
    New1->setEnabled(true);
    Timer1->stop();
    ImageList1->draw(IdlePicture, imgIcon);
    // A file still being read or written keeps the busy pointer.
    toolkit::setBusyPointer(documentBusy_);
    imgIcon->repaint();
    repaint();
    if (failure)
        std::rethrow_exception(failure);
}

void TForm1::btnCancelClick(QObject* /*Sender*/) {
    btnCancel->setEnabled(false);
    closeActiveSocket();
    cboUrl->setEnabled(true);
    cboUrl->setFocus();
}

void TForm1::Timer1Timer(QObject* /*Sender*/) {
    const QIcon frame = ImageList1->icon(IconFrame);
    QApplication::setWindowIcon(frame);
    setWindowIcon(frame);
    ImageList1->draw(IconFrame, imgIcon);
    imgIcon->repaint();
    IconFrame = 1 - IconFrame;
}

void TForm1::imgIconClick(QObject* /*Sender*/) {
    if (btnCancel->isEnabled())
        btnCancelClick(this);
    else if (btnExec->isEnabled())
        btnExecClick(this);
}

void TForm1::FormClose(QObject* /*Sender*/) {
    if (btnCancel->isEnabled())
        closeActiveSocket();
}

// A run still going must not report to the window being torn down: its socket is closed so a
// blocked call fails, and releasing the run drops its pending and later reports and waits for it.
void TForm1::abandonRun() {
    if (!worker_)
        return;
    closeActiveSocket();
    worker_.reset();
}

void TForm1::Open2Click(QObject* /*Sender*/) {
    if (runActive())
        return;
    toolkit::setText(cboUrl, trimControls(redResult->selectedBytes()));
    cboUrl->setEnabled(true);
    cboUrl->setFocus();
    cboUrlChange(this);
    btnExecClick(this);
}
