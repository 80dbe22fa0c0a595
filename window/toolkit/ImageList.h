// SPDX-License-Identifier: MIT
#pragma once
// The icon panel's pictures, drawn over a background colour like a classic image list.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <array>

#include "window/Pictures.h"

class QLabel;

class ImageList {
public:
    ImageList();

    // Transparent by default, which leaves the transparent areas transparent.
    void setBackgroundColor(const QColor& color) { background_ = color; }

    int count() const { return PictureCount; }

    // Replaces the label's picture with picture `index` over the background colour; an index
    // out of range leaves just the background.
    void draw(int index, QLabel* image) const;

    // Keeps the transparency: window decorations have their own background.
    QIcon icon(int index) const;

private:
    std::array<QPixmap, PictureCount> pictures_;
    QColor background_ = Qt::transparent;
};
