// SPDX-License-Identifier: MIT
#pragma once
// Drives modal dialogs that a handler opens with exec(), which would otherwise block a test.
// Each showing of a modal window goes to the next expected action; one that nobody expects
// is recorded and rejected, so a wrong dialog fails the test instead of hanging it.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class QWidget;

class ModalDriver : public QObject {
public:
    using Action = std::function<void(QWidget* modal)>;

    ModalDriver();
    ~ModalDriver() override;

    // Actions must not block: close the dialog with accept()/reject() queued, or click a button.
    void expect(Action action);
    // For a window the current action opens right away, ahead of those already expected.
    void expectNext(Action action);

    int pending() const { return static_cast<int>(actions_.size()); }
    // Class name and title of each modal window that appeared with no action waiting.
    const QStringList& unexpected() const { return unexpected_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();

    QTimer timer_;
    std::deque<Action> actions_;
    // Modal windows shown and not yet dealt with, oldest first.
    std::deque<QPointer<QWidget>> shown_;
    int waitedTicks_ = 0;
    QStringList unexpected_;
};

// Queued, so that whatever the dialog opens next runs outside the driver's own tick.
void acceptQueued(QWidget* dialog);
void rejectQueued(QWidget* dialog);
