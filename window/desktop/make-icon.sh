#!/bin/sh
# SPDX-License-Identifier: MIT
# Regenerates vostrelline.png, the desktop icon, from the program icon's XPM source, and its
# scaled copies in icons/: nearest neighbour, so the pixel art stays sharp at every size.
# Needs a C++ compiler, the Qt 6 development files (pkg-config Qt6Gui) and ImageMagick.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/make_icon.cpp" <<'CPP'
#include <QGuiApplication>
#include <QImage>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QImage picture(QString::fromLocal8Bit(argv[1]), "XPM");
    if (picture.isNull() || picture.size() != QSize(32, 32))
        return 1;
    return picture.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
CPP
c++ -std=c++20 -fPIC "$work/make_icon.cpp" -o "$work/make_icon" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/make_icon" "$here/../pictures/picture0.xpm" "$here/vostrelline.png"
mkdir -p "$here/icons"
for size in 16 48 64 128 256; do
    # No time stamps in the files, so that an unchanged picture gives unchanged bytes.
    convert "$here/vostrelline.png" -filter point -resize "${size}x${size}" -strip \
        -define png:exclude-chunks=date,time "PNG32:$here/icons/vostrelline-$size.png"
done
