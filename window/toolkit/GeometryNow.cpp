// SPDX-License-Identifier: MIT
#include "window/toolkit/GeometryNow.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QWidget>

void setGeometryNow(QWidget* widget, const QRect& geometry) {
    const QSize before = widget->size();
    widget->setGeometry(geometry);
    // A visible widget has had its event already; a hidden one still gets the held-back event
    // when shown, which only repeats the same layout.
    if (widget->isVisible() || widget->size() == before)
        return;
    QResizeEvent event(widget->size(), before);
    QCoreApplication::sendEvent(widget, &event);
}
