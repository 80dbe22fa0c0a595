// SPDX-License-Identifier: MIT
// The window's size and place: the client area below the menu bar, the whole window, and
// where on the screens it shows.

#include "window/Form1.h"
#include "window/toolkit/ClientArea.h"
#include "window/toolkit/GeometryNow.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>

int TForm1::clientWidth() const {
    return client_->width();
}
int TForm1::clientHeight() const {
    return client_->height();
}

int TForm1::menuBarHeight() const {
    return menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
}

void TForm1::setClientSize(int width, int height) {
    resize(width, height + menuBarHeight());
    layOutWhileHidden();
}

void TForm1::setClientHeight(int height) {
    setClientSize(clientWidth(), height);
}

// On screen the main window's own layout places the client area below the menu bar; before
// the first show nothing does, yet the size rules must hold from construction on.
void TForm1::layOutWhileHidden() {
    if (isVisible())
        return;
    const int menuHeight = menuBarHeight();
    setGeometryNow(client_, QRect(0, menuHeight, width(), std::max(height() - menuHeight, 0)));
}

// The settings give the whole window, frame included, within the screen's free area. Until the
// window manager has framed the window its frame is unknown: the inside takes the size, and
// the frame comes off once known, so the window has the same size at start as after New.
void TForm1::applyWantedWindowSize() {
    const QSize frame = frameThickness();
    const QSize available =
        screen() ? screen()->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const auto inner = [](int wanted, int limit, int frameSize, int current) {
        return wanted < 0 ? current : std::max(std::min(wanted, limit) - frameSize, 1);
    };
    resize(inner(wantedWindowSize_.width(), available.width(), frame.width(), width()),
           inner(wantedWindowSize_.height(), available.height(), frame.height(), height()));
    layOutWhileHidden();
    if (!frame.isNull())
        wantedWindowSize_ = QSize();
}

// Asked of the window system itself: the widget's own copy of the frame lags behind until the
// window next moves.
QSize TForm1::frameThickness() const {
    const QWindow* window = windowHandle();
    const QMargins margins = window ? window->frameMargins() : QMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

// Watches the window's first appearance on screen, when the window manager has framed it.
// That is the one moment the frame can be sized and centred: the window shows where it stays.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const bool framedNow = watched == windowHandle() &&
                           (event->type() == QEvent::Expose || event->type() == QEvent::Move);
    if (framedNow && (wantedWindowSize_ != QSize() || centreWhenFramed_) &&
        !frameThickness().isNull()) {
        if (wantedWindowSize_ != QSize())
            applyWantedWindowSize();
        if (centreWhenFramed_) {
            centreWhenFramed_ = false;
            centreFramedWindow();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Placed through the window's own position inside its frame, from margins just read: the
// widget's copy of the frame may still be the unframed one, which put the window a caption's
// height off now and then.
void TForm1::centreFramedWindow() {
    QWindow* window = windowHandle();
    const QScreen* shownOn = screen();
    if (!window || !shownOn)
        return;
    const QMargins margins = window->frameMargins();
    QRect frame = window->geometry().marginsAdded(margins);
    frame.moveCenter(shownOn->availableGeometry().center());
    window->setPosition(frame.topLeft() + QPoint(margins.left(), margins.top()));
}

// A window placed wholly off every screen (a monitor since removed, a mistyped number) could
// never be reached; it is moved just inside the primary screen instead.
void TForm1::keepOnSomeScreen() {
    const QRect frame = frameGeometry();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool seen = std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
        return screen->availableGeometry().intersects(frame);
    });
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (seen || !primary)
        return;
    const QRect area = primary->availableGeometry();
    const int x =
        std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int y =
        std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    move(x, y);
}

// Until the window manager has framed the window its frame is unknown: the inside is centred
// at first, the whole window, at its size from the settings, once framed.
void TForm1::showEvent(QShowEvent* event) {
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    if (centreOnShow_ && !event->spontaneous()) {
        centreOnShow_ = false;
        if (const QScreen* shownOn = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(shownOn->availableGeometry().center());
            move(frame.topLeft());
        }
        centreWhenFramed_ = true;
    }
    QMainWindow::showEvent(event);
}
