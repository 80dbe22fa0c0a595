// SPDX-License-Identifier: MIT
#include "window/toolkit/ImageList.h"

#include <QLabel>
#include <QPainter>
#include <utility>

ImageList::ImageList(QSize pictureSize, QList<QPixmap> pictures)
    : pictureSize_(pictureSize), pictures_(std::move(pictures)) {}

void ImageList::draw(int index, QLabel* image) const {
    // The surface always has the list's picture size. Filling it first puts the background colour
    // under any transparent areas, and an index out of range leaves only that fill.
    QPixmap surface(pictureSize_);
    surface.fill(background_);
    if (index >= 0 && index < count()) {
        QPainter painter(&surface);
        // Drawing into a rectangle of pictureSize_ scales a picture of any other size to fit it.
        painter.drawPixmap(QRect(QPoint(0, 0), pictureSize_), pictures_[index]);
    }
    image->setPixmap(surface);
}

QIcon ImageList::icon(int index) const {
    if (index < 0 || index >= count())
        return QIcon();
    return QIcon(pictures_[index]);
}
