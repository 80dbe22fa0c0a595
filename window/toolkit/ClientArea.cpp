// SPDX-License-Identifier: MIT
#include "window/toolkit/ClientArea.h"

#include <QStatusBar>

void ClientArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The docked bar keeps its own height and is stretched along the bottom edge at each resize.
    if (docked_) {
        const int h = docked_->height();
        docked_->setGeometry(0, height() - h, width(), h);
    }
    // The handler runs after the bar has been placed.
    if (onResize_)
        onResize_();
}

void ResizePanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    emit resized();
}
