// SPDX-License-Identifier: MIT
#include "window/toolkit/MenuKeyboard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

MenuKeyboard::MenuKeyboard(QWidget* window, QMenu* menu)
    : QObject(window), window_(window), menu_(menu) {
    // Key events go to the focused widget, so only an application-wide filter sees them all.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Only focus moving onto this window's menu bar records where it came from. The QPointer
        // turns null if that widget is deleted.
        if (now != nullptr && now->window() == window_ && qobject_cast<QMenuBar*>(now))
            behindMenuBar_ = old;
    });
}

MenuKeyboard::~MenuKeyboard() {
    // The application object may already be gone when this is destroyed.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QWidget* MenuKeyboard::focusedControl() const {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus->window() == window_ && qobject_cast<QMenuBar*>(focus))
        return behindMenuBar_;
    return focus;
}

QAction* MenuKeyboard::itemFor(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    for (QAction* action : menu_->actions()) {
        // The first matching item wins; separators and items with no shortcut are skipped.
        if (!action->isSeparator() && !action->shortcut().isEmpty() &&
            action->shortcut() == pressed)
            return action;
    }
    return nullptr;
}

bool MenuKeyboard::takeShortcut(QEvent* event) {
    QAction* item = itemFor(*static_cast<QKeyEvent*>(event));
    if (item == nullptr)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed so that no other shortcut takes the key; it then arrives as a key press.
        event->accept();
        return true;
    }
    // The signal comes before the enabled check so its handlers can update the states. A disabled
    // item still uses up the key.
    emit opening();
    if (item->isEnabled())
        item->trigger();
    return true;
}

bool MenuKeyboard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    // Only widgets inside this window qualify; other objects and windows keep their keys.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_)
        return false;
    return takeShortcut(event);
}
