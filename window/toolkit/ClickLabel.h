// SPDX-License-Identifier: MIT
#pragma once
// A label or picture that reports clicks and double clicks as the Windows-style toolkit counts
// them: a double click is one click followed by one double click. Qt delivers the second press
// of a double click as a double-click event followed by a release; that release is no click.

#include <QLabel>

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // A picture that works as a button: screen readers are shown a push button whose press
    // action is a click. Set before assistive technology first asks about the label.
    void presentAsButton();
    bool presentedAsButton() const { return presentedAsButton_; }

    // What a click does, for those who cannot click.
    void click() { emit clicked(); }

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool clickPressed_ = false; // a plain left press on this label awaits its release
    bool presentedAsButton_ = false;
};
