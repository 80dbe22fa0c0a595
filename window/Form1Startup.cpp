// Building the main window and applying the settings file.

#include "transfer/SharedTransfer.h"
#include "transfer/TSockThread.h"
#include "window/ClientArea.h"
#include "window/Form1.h"
#include "window/ImageList.h"
#include "window/Toolkit.h"

#include "window/ClickLabel.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QKeyEvent>
#include <QPushButton>

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    Form1 = this;
    createComponents();
    bindEvents();
    buildWindow();
    toolkit::guarded([this] { FormCreate(this); });
}

TForm1::~TForm1() {
    // A run still going must not report to the window being torn down: its socket is closed so
    // a blocked call fails, its pending and later reports are dropped, and it is waited for.
    if (worker_) {
        const SocketHandle socket = ActiveSocket.load();
        sockets::shutdown(socket, sockets::ShutdownBoth);
        sockets::close(socket);
        worker_->abandon();
        worker_->join();
        worker_.reset();
    }
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::buildWindow() {
    ImageList1->setBackgroundColor(pnlIcon->palette().color(QPalette::Window));
    ImageList1->draw(2, imgIcon);
    setClientSize(512, 1);
    cboUrlChange(this);
}

void TForm1::FormCreate(QObject* /*Sender*/) {}

int TForm1::clientWidth() const { return client_->width(); }
int TForm1::clientHeight() const { return client_->height(); }

void TForm1::setClientSize(int width, int height) {
    // The frame around the client area is the menu bar above it.
    const int menuHeight = menuBar()->sizeHint().height();
    resize(width, height + menuHeight);
    client_->resize(width, height);
}

void TForm1::setClientHeight(int height) { setClientSize(clientWidth(), height); }

void TForm1::closeEvent(QCloseEvent* event) {
    toolkit::guarded([this] { FormClose(this); });
    QMainWindow::closeEvent(event);
}

// Enter activates the default button unless the focused control took the key itself.
void TForm1::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && btnExec->isEnabled()) {
        toolkit::guarded([this] { btnExecClick(btnExec); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}
