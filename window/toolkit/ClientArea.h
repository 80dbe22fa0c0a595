// SPDX-License-Identifier: MIT
#pragma once
// The window's client area: below the menu bar, with the status bar docked at its bottom.

#include <QFrame>
#include <QWidget>
#include <functional>

class QStatusBar;

class ClientArea : public QWidget {
    Q_OBJECT
public:
    explicit ClientArea(QWidget* parent) : QWidget(parent) {}
    void dockBottom(QStatusBar* bar) { docked_ = bar; }
    void onResize(std::function<void()> handler) { onResize_ = std::move(handler); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStatusBar* docked_ = nullptr;
    std::function<void()> onResize_;
};

// A panel that reports its size changes.
class ResizePanel : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
