// SPDX-License-Identifier: MIT
#include "window/toolkit/ImageList.h"

#include <QLabel>
#include <QPainter>
#include <cstddef>

ImageList::ImageList() {
    for (int i = 0; i < PictureCount; ++i)
        pictures_[static_cast<std::size_t>(i)] = picture(i);
}

void ImageList::draw(int index, QLabel* image) const {
    QPixmap surface(PictureSize, PictureSize);
    surface.fill(background_);
    if (index >= 0 && index < PictureCount) {
        QPainter painter(&surface);
        painter.drawPixmap(0, 0, pictures_[static_cast<std::size_t>(index)]);
    }
    image->setPixmap(surface);
}

QIcon ImageList::icon(int index) const {
    if (index < 0 || index >= PictureCount)
        return QIcon();
    return QIcon(pictures_[static_cast<std::size_t>(index)]);
}
