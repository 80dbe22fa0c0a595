// The window's size and place: the client area below the menu bar, the whole window, and
// where on the screens it shows.

#include "window/Form1.h"
#include "window/toolkit/ClientArea.h"
#include "window/toolkit/GeometryNow.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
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

// The size of the whole window, frame included where the frame is known (once shown).
void TForm1::setWindowSize(int width, int height) {
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(std::max(width - frame.width(), 1), std::max(height - frame.height(), 1));
    layOutWhileHidden();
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

void TForm1::showEvent(QShowEvent* event) {
    if (centreOnShow_ && !event->spontaneous()) {
        centreOnShow_ = false;
        if (const QScreen* shownOn = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(shownOn->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QMainWindow::showEvent(event);
}
