#pragma once
// Menu shortcuts taken before the focused control sees the key, as menu accelerators are:
// the menu's opening handler runs first so the items' enabled states are current, then the
// item runs if it is enabled. Either way the key is used up.
//
// Qt's own editing controls claim keys like Ctrl+C for themselves and a disabled action's
// shortcut never fires, so the keys are caught here, ahead of every widget of the window.

#include <QObject>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

class MenuShortcuts : public QObject {
    Q_OBJECT
public:
    // Serves the shortcuts of menu's items for key presses inside window, its parent.
    MenuShortcuts(QWidget* window, QMenu* menu);
    ~MenuShortcuts() override;

signals:
    // Emitted before an item's shortcut is dispatched, as opening the menu would be.
    void opening();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* itemFor(const QKeyEvent& key) const;

    QWidget* window_;
    QMenu* menu_;
};
