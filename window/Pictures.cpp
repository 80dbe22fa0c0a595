// SPDX-License-Identifier: MIT
#include "window/Pictures.h"

// The pictures are kept as XPM text so that they stay editable pixel by pixel.
#include "window/pictures/picture0.xpm"
#include "window/pictures/picture1.xpm"
#include "window/pictures/picture2.xpm"

QPixmap picture(int index) {
    switch (index) {
    case 0:
        return QPixmap(picture0_xpm);
    case 1:
        return QPixmap(picture1_xpm);
    case 2:
        return QPixmap(picture2_xpm);
    default:
        return QPixmap();
    }
}

QList<QPixmap> pictures() {
    QList<QPixmap> all;
    for (int index = 0; index < PictureCount; ++index)
        all.append(picture(index));
    return all;
}

QIcon programIcon() {
    return QIcon(picture(0));
}
