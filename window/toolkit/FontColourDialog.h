// SPDX-License-Identifier: MIT
#pragma once
// The font dialog with a text colour among its effects: the sixteen basic colours by their
// Japanese names. Like the font, the colour last confirmed is where the dialog starts again,
// whatever was browsed before a cancel.

#include <QColor>
#include <QFont>
#include <QFontDialog>

class QComboBox;

class FontColourDialog : public QFontDialog {
    Q_OBJECT
public:
    FontColourDialog(const QFont& initial, QWidget* parent);

    // The colour the dialog shows. Only an offered colour can be shown; another is ignored.
    QColor currentColour() const;
    void setCurrentColour(const QColor& colour);
    // The colour last confirmed, or none while no colour has been picked: until the user asks
    // for one, the text keeps the theme's colour (the first one shown, black, is the light
    // themes' own).
    QColor selectedColour() const { return selectedColour_; }

protected:
    void done(int result) override;

private:
    void showColour(int index, bool picked);

    QComboBox* colours_;
    // Whether the colour shown was picked, rather than only shown first.
    bool picked_ = false;
    QFont confirmedFont_;
    QColor selectedColour_;
};
