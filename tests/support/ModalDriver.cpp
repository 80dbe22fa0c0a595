// SPDX-License-Identifier: MIT
#include "support/ModalDriver.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {
// Ten milliseconds a tick and 300 ticks of patience give a modal window about three seconds as the
// topmost one with no action waiting before it is recorded and rejected.
constexpr int tickMs = 10;
constexpr int patienceTicks = 300;
} // namespace

ModalDriver::ModalDriver() {
    qApp->installEventFilter(this);
    timer_.setInterval(tickMs);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

ModalDriver::~ModalDriver() {
    qApp->removeEventFilter(this);
}

void ModalDriver::expect(Action action) {
    actions_.push_back(std::move(action));
}

void ModalDriver::expectNext(Action action) {
    actions_.push_front(std::move(action));
}

// Each modal top-level widget is queued as it is shown; returning false lets the Show event still
// reach the widget.
bool ModalDriver::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isModal())
            shown_.emplace_back(widget);
    }
    return false;
}

// A QPointer turns null when its window is destroyed, so windows that closed or died before their
// turn are dropped from the front.
void ModalDriver::poll() {
    while (!shown_.empty() && (!shown_.front() || !shown_.front()->isVisible()))
        shown_.pop_front();
    if (shown_.empty())
        return;
    QWidget* modal = shown_.front();
    // Only the topmost modal window takes input; one below waits for it.
    if (QApplication::activeModalWidget() != modal)
        return;
    if (!actions_.empty()) {
        // The action and its window leave both queues before it runs, so an action that calls
        // expectNext puts its new action at the front, where the next window will find it.
        Action action = std::move(actions_.front());
        actions_.pop_front();
        shown_.pop_front();
        waitedTicks_ = 0;
        action(modal);
        return;
    }
    // The count grows only on ticks where the front window is topmost and no action waits, and it
    // starts again from zero after each window is handled.
    if (++waitedTicks_ < patienceTicks)
        return;
    unexpected_ << QStringLiteral("%1 \"%2\"")
                       .arg(QString::fromLatin1(modal->metaObject()->className()),
                            modal->windowTitle());
    shown_.pop_front();
    waitedTicks_ = 0;
    rejectQueued(modal);
}

void acceptQueued(QWidget* dialog) {
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

// invokeMethod returns false when the widget has no invokable reject, as a modal widget that is
// not a dialog may lack; close is the fallback.
void rejectQueued(QWidget* dialog) {
    if (!QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection))
        QMetaObject::invokeMethod(dialog, "close", Qt::QueuedConnection);
}
