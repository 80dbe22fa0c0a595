// SPDX-License-Identifier: MIT
// Laying the window out on resize, and hiding the button panel.

#include "window/Form1.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/ClientArea.h"
#include "window/toolkit/GeometryNow.h"
#include "window/toolkit/PanelStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

void TForm1::FormResize(QObject* /*Sender*/) {
    pnlCommand->move(clientWidth() - pnlCommand->width() - 8, pnlCommand->y());
    int height = clientHeight();
    const int minimum = pnlCommand->height() + StatusBar1->height();
    if (height < minimum) {
        setClientHeight(minimum);
        height = minimum;
    }
    const int gap = pnlCommand->width() != 0 ? 8 : 0;
    // Qt keeps a negative size as given; a very narrow window just leaves the panel empty.
    const int width = std::max(pnlCommand->x() - 8 - gap, 0);
    setGeometryNow(pnlTerminal, QRect(8, 0, width, height - StatusBar1->height() - 8));
}

void TForm1::pnlTerminalResize(QObject* /*Sender*/) {
    const int width = pnlTerminal->width();
    cboUrl->resize(width, cboUrl->height());
    edtProxyUrl->resize(cboUrl->width(), edtProxyUrl->height());
    pnlIcon->move(width - pnlIcon->width(), pnlIcon->y());
    redResult->resize(width - redResult->x(), pnlTerminal->height() - redResult->y());
    edtServer->resize(width - edtServer->x() - pnlIcon->width() - 8, edtServer->height());
    edtProxy->resize(edtServer->width(), edtProxy->height());
    edtRequest->resize(edtServer->width(), edtRequest->height());
}

void TForm1::BHideClick(QObject* /*Sender*/) {
    pnlCommand->resize(BHide->isChecked() ? btnExec->width() : 0, pnlCommand->height());
    BHide->setChecked(!BHide->isChecked());
    FormResize(this);
}
