// SPDX-License-Identifier: MIT
#include <QImage>
#include <QLabel>
#include <QRect>
#include <QSet>
#include <QTest>

#include "window/Pictures.h"
#include "window/toolkit/ImageList.h"

namespace {

// One pixel format for all comparisons, whatever format a pixmap keeps.
QImage argbOf(const QPixmap& pixmap) {
    // Converts every pixmap to ARGB32 so pixel comparisons do not depend on the stored format.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage imageOf(int index) {
    return argbOf(picture(index));
}

// Pixels well inside each lamp, away from its outline and shading.
const QRect LeftLamp(8, 25, 4, 2);
const QRect RightLamp(20, 25, 4, 2);
// Everything a lamp may change, outline included.
const QRect LeftLampArea(6, 21, 8, 8);
const QRect RightLampArea(18, 21, 8, 8);

enum class Lamp { Red, White };

// Every pixel in the area must equal the exact lamp colour. The first mismatch fails the lamp.
bool isLamp(const QImage& image, const QRect& area, Lamp lamp) {
    const QRgb expected = lamp == Lamp::Red ? qRgb(255, 0, 0) : qRgb(255, 255, 255);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != expected)
                return false;
    return true;
}

// A list of all program pictures at PictureSize square, as the window would build it.
ImageList programList() {
    return ImageList(QSize(PictureSize, PictureSize), pictures());
}

// Accepts any fully opaque, strongly red shade, so shaded red outside a lamp is caught too.
bool isRed(QRgb c) {
    return qAlpha(c) == 255 && qRed(c) > 160 && qGreen(c) < 96 && qBlue(c) < 96;
}

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    void shape_data();
    void shape();
    void lamps_data();
    void lamps();
    void framesShareTheDrawing();
    void outOfRangeIsNull();
    void programIconIsRightLampLit();
    void drawFillsTransparencyWithBackground();
    void drawFollowsBackgroundChanges();
    void iconKeepsTransparency();
    void desktopIconMatchesProgramIcon();
    void listDrawsWhatItIsGiven();
};

void PicturesTest::shape_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("right lit") << 0;
    QTest::newRow("left lit") << 1;
    QTest::newRow("idle") << 2;
}

void PicturesTest::shape() {
    QFETCH(int, index);
    const QImage image = imageOf(index);
    QCOMPARE(image.size(), QSize(PictureSize, PictureSize));
    // The fixed corner points assume 32-pixel pictures, as does the 32 by 32 in the opaque count
    // below.
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
        QCOMPARE(qAlpha(image.pixel(corner)), 0);

    QSet<QRgb> colours;
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // A pixel must be either fully clear or fully opaque.
            QVERIFY2(qAlpha(c) == 0 || qAlpha(c) == 255, "partial transparency cannot be masked");
            if (qAlpha(c) == 255) {
                colours.insert(c);
                ++opaque;
            }
        }
    QVERIFY(colours.size() <= 16);
    // With integer division the threshold is 341, so at least 342 pixels must be opaque.
    QVERIFY2(opaque > 32 * 32 / 3, "the drawing should fill a good part of the picture");
}

void PicturesTest::lamps_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<Lamp>("left");
    QTest::addColumn<Lamp>("right");
    QTest::newRow("frame 0") << 0 << Lamp::White << Lamp::Red;
    QTest::newRow("frame 1") << 1 << Lamp::Red << Lamp::White;
    QTest::newRow("idle") << 2 << Lamp::White << Lamp::White;
}

void PicturesTest::lamps() {
    QFETCH(int, index);
    QFETCH(Lamp, left);
    QFETCH(Lamp, right);
    const QImage image = imageOf(index);
    QVERIFY(isLamp(image, LeftLamp, left));
    QVERIFY(isLamp(image, RightLamp, right));

    // Red belongs to a lit lamp only.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!isRed(image.pixel(x, y)))
                continue;
            // Red passes only inside a lamp area that this frame lights. In the idle picture both
            // lamps are white, so any red pixel fails.
            const bool inLitLamp = (left == Lamp::Red && LeftLampArea.contains(x, y)) ||
                                   (right == Lamp::Red && RightLampArea.contains(x, y));
            QVERIFY2(inLitLamp, qPrintable(QStringLiteral("red at %1,%2").arg(x).arg(y)));
        }
}

// The animation must not make the drawing jump: only the lamps may change between pictures.
void PicturesTest::framesShareTheDrawing() {
    // The idle picture is the reference. Frames 0 and 1 must match it pixel for pixel outside both
    // lamp areas.
    const QImage idle = imageOf(2);
    for (int index = 0; index < 2; ++index) {
        const QImage frame = imageOf(index);
        for (int y = 0; y < idle.height(); ++y)
            for (int x = 0; x < idle.width(); ++x) {
                if (LeftLampArea.contains(x, y) || RightLampArea.contains(x, y))
                    continue;
                QVERIFY2(
                    frame.pixel(x, y) == idle.pixel(x, y),
                    qPrintable(
                        QStringLiteral("picture %1 differs at %2,%3").arg(index).arg(x).arg(y)));
            }
    }
}

void PicturesTest::outOfRangeIsNull() {
    // Valid indices run from 0 to PictureCount less 1. Either side of that range gives a null
    // pixmap or icon.
    QVERIFY(picture(-1).isNull());
    QVERIFY(picture(PictureCount).isNull());
    QVERIFY(programList().icon(PictureCount).isNull());
}

void PicturesTest::programIconIsRightLampLit() {
    const QIcon icon = programIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    // The program icon must equal picture 0, the frame with the right lamp lit.
    QCOMPARE(argbOf(icon.pixmap(32, 32)), imageOf(0));
}

void PicturesTest::drawFillsTransparencyWithBackground() {
    const QColor panel(12, 34, 56);
    ImageList list = programList();
    list.setBackgroundColor(panel);
    QLabel label;
    for (int index = 0; index < PictureCount; ++index) {
        list.draw(index, &label);
        const QImage drawn = argbOf(label.pixmap());
        QCOMPARE(drawn.size(), QSize(PictureSize, PictureSize));
        const QImage source = imageOf(index);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                // Transparent source pixels must come out as the panel colour. Opaque ones keep
                // their exact value.
                const QRgb expected =
                    qAlpha(source.pixel(x, y)) == 0 ? panel.rgb() : source.pixel(x, y);
                QVERIFY2(
                    drawn.pixel(x, y) == expected,
                    qPrintable(QStringLiteral("picture %1 at %2,%3").arg(index).arg(x).arg(y)));
            }
    }
}

// A later draw must not keep anything of the earlier background or picture.
void PicturesTest::drawFollowsBackgroundChanges() {
    ImageList list = programList();
    QLabel label;
    list.setBackgroundColor(Qt::green);
    list.draw(0, &label);
    list.setBackgroundColor(Qt::blue);
    list.draw(2, &label);
    const QImage drawn = argbOf(label.pixmap());
    // Pixel 0,0 is a transparent corner, so it shows only the current background. A white right
    // lamp shows picture 0's red lamp was replaced.
    QCOMPARE(drawn.pixel(0, 0), QColor(Qt::blue).rgb());
    QVERIFY(isLamp(drawn, RightLamp, Lamp::White));
}

void PicturesTest::iconKeepsTransparency() {
    ImageList list = programList();
    // The background colour is set, yet icons must keep their transparency. The colour affects
    // draw only.
    list.setBackgroundColor(Qt::green);
    for (int index = 0; index < PictureCount; ++index) {
        QCOMPARE(argbOf(list.icon(index).pixmap(32, 32)), imageOf(index));
    }
}

// The installed desktop icon is generated from the program icon; catch it going stale.
void PicturesTest::desktopIconMatchesProgramIcon() {
    const QString path = QFINDTESTDATA("../window/desktop/vostrelline.png");
    // QFINDTESTDATA gives an empty path when the file cannot be found.
    QVERIFY(!path.isEmpty());
    const QImage desktop(path);
    QCOMPARE(desktop.convertToFormat(QImage::Format_ARGB32), imageOf(0));
}

// The list holds whatever pictures its owner gives, at their size, in their order.
void PicturesTest::listDrawsWhatItIsGiven() {
    QPixmap opaque(16, 16);
    opaque.fill(Qt::red);
    QPixmap clear(16, 16);
    clear.fill(Qt::transparent);
    ImageList list(QSize(16, 16), {opaque, clear});
    list.setBackgroundColor(Qt::blue);
    QCOMPARE(list.count(), 2);
    QLabel label;
    list.draw(0, &label);
    QCOMPARE(argbOf(label.pixmap()).size(), QSize(16, 16));
    QCOMPARE(argbOf(label.pixmap()).pixel(8, 8), QColor(Qt::red).rgb());
    list.draw(1, &label);
    // The clear picture shows only the background.
    QCOMPARE(argbOf(label.pixmap()).pixel(8, 8), QColor(Qt::blue).rgb());
    // Index 2 is past the two pictures. The centre must still read as the background.
    list.draw(2, &label);
    QCOMPARE(argbOf(label.pixmap()).pixel(8, 8), QColor(Qt::blue).rgb());
}

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
