// SPDX-License-Identifier: MIT
#pragma once
// A row of pictures of one size, drawn over a background colour like a classic image list.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>

class QLabel;

class ImageList {
public:
    // The list keeps the pictures; each is drawn at the list's picture size.
    ImageList(QSize pictureSize, QList<QPixmap> pictures);

    // Transparent by default, which leaves the transparent areas transparent.
    void setBackgroundColor(const QColor& color) { background_ = color; }

    int count() const { return static_cast<int>(pictures_.size()); }

    // Replaces the label's picture with picture `index` over the background colour; an index
    // out of range leaves just the background.
    void draw(int index, QLabel* image) const;

    // Keeps the transparency: window decorations have their own background.
    QIcon icon(int index) const;

private:
    QSize pictureSize_;
    QList<QPixmap> pictures_;
    QColor background_ = Qt::transparent;
};
