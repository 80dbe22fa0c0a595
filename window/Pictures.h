// SPDX-License-Identifier: MIT
#pragma once
// The antenna-box drawing shown by the icon panel and used as the program's icon.

#include <QIcon>
#include <QList>
#include <QPixmap>

inline constexpr int PictureCount = 3;
inline constexpr int PictureSize = 32;
inline constexpr int IdlePicture = 2; // pictures 0 and 1 are the running frames

// Picture 0: right lamp lit; 1: left lamp lit; 2: both lamps dark. Transparent around the
// drawing. An index outside 0..2 gives a null pixmap.
QPixmap picture(int index);
// Pictures 0 to 2, in order.
QList<QPixmap> pictures();

// The drawing with the right lamp lit.
QIcon programIcon();
