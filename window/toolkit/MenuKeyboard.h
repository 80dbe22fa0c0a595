// SPDX-License-Identifier: MIT
#pragma once
// The menu used from the keyboard, as the editing commands expect menus to behave: it takes
// neither the key nor the focus away from the focused control in a way the commands can see.
//
// Shortcuts: taken before the focused control sees the key, as menu accelerators are. The
// menu's opening handler runs first so the items' enabled states are current, then the item
// runs if it is enabled; either way the key is used up. Qt's editing controls claim keys like
// Ctrl+C for themselves and a disabled action's shortcut never fires, so the keys are caught
// here, ahead of every widget of the window.
//
// Focus: Qt moves the focus to the menu bar while it is worked from the keyboard (after Alt);
// the control it came from still counts as the focused one.

#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

class MenuKeyboard : public QObject {
    Q_OBJECT
public:
    // Serves the shortcuts of menu's items for key presses inside window, its parent.
    MenuKeyboard(QWidget* window, QMenu* menu);
    ~MenuKeyboard() override;

    // The widget with the keyboard focus, or the one the menu bar took it from; may be null.
    QWidget* focusedControl() const;

signals:
    // Emitted before an item's shortcut is dispatched, as opening the menu would be.
    void opening();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* itemFor(const QKeyEvent& key) const;
    bool takeShortcut(QEvent* event);

    QWidget* window_;
    QMenu* menu_;
    QPointer<QWidget> behindMenuBar_;
};
