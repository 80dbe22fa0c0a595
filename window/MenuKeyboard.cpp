#include "window/MenuShortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

MenuShortcuts::MenuShortcuts(QWidget* window, QMenu* menu)
    : QObject(window), window_(window), menu_(menu) {
    // Key events go to the focused widget, so only an application-wide filter sees them all.
    QCoreApplication::instance()->installEventFilter(this);
}

MenuShortcuts::~MenuShortcuts() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QAction* MenuShortcuts::itemFor(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    for (QAction* action : menu_->actions()) {
        if (!action->isSeparator() && !action->shortcut().isEmpty() && action->shortcut() == pressed)
            return action;
    }
    return nullptr;
}

bool MenuShortcuts::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_)
        return false;
    QAction* item = itemFor(*static_cast<QKeyEvent*>(event));
    if (!item)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed so that no other shortcut takes the key; it then arrives as a key press.
        event->accept();
        return true;
    }
    emit opening();
    if (item->isEnabled())
        item->trigger();
    return true;
}
