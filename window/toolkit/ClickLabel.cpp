// SPDX-License-Identifier: MIT
#include "window/toolkit/ClickLabel.h"

#include "window/toolkit/AccessibleControls.h"

#include <QMouseEvent>

#include <utility>

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    // Only a plain press arms the click; a double-click event routed through here leaves it
    // unarmed, so its release emits nothing.
    if (event->button() == Qt::LeftButton)
        clickPressed_ = event->type() == QEvent::MouseButtonPress;
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The exchange disarms on every left release, and a click counts only when armed and released
    // inside the label.
    if (event->button() == Qt::LeftButton && std::exchange(clickPressed_, false) &&
        rect().contains(event->position().toPoint()))
        emit clicked();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        // Disarmed so the release that ends this double click is no click.
        clickPressed_ = false;
        emit doubleClicked();
    }
}

void ClickLabel::presentAsButton() {
    presentedAsButton_ = true;
    installAccessibleControls();
}
