// SPDX-License-Identifier: MIT
// What the window shows at the form's sizes, read back from the rendered controls: whole
// lines of text in the displays and the status bar, radio groups with the caption on their
// frame, and the default button.

#include "window/Form1.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/Fonts.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/RadioGroup.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Whether the two texts render differently: "_" sits lowest in a line, so a field that shows
// "a_b" as it shows "a b" cuts the bottom of its text.
template <typename Control>
bool rendersApart(Control* control, const QString& a, const QString& b) {
    control->setText(a);
    const QImage first = control->grab().toImage();
    control->setText(b);
    const QImage second = control->grab().toImage();
    return first != second;
}

// Rows of `image` in columns [left, right) holding anything but the background.
QList<int> inkedRows(const QImage& image, int left, int right, QRgb background) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x)
            if (image.pixel(x, y) != background) {
                rows << y;
                break;
            }
    return rows;
}

} // namespace

class FormLookTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

private slots:
    void initTestCase() { fonts::installSubstitutes(); }

    void init() {
        form = std::make_unique<TForm1>();
        form->edtProxy->show();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    void displaysShowWholeLines() {
        for (QLineEdit* display : {form->edtServer, form->edtProxy, form->edtRequest}) {
            QVERIFY2(rendersApart(display, QStringLiteral("HEAD /a_b HTTP/1.0"),
                                  QStringLiteral("HEAD /a b HTTP/1.0")),
                     qPrintable(display->objectName() + " cuts \"_\""));
            QVERIFY(rendersApart(display, QStringLiteral("漢字_"), QStringLiteral("漢字 ")));
        }
        // They stay in the rows the form gives them, clear of the result view below.
        QCOMPARE(form->edtServer->y(), 40);
        QCOMPARE(form->edtRequest->y(), 56);
        QVERIFY(form->edtServer->geometry().bottom() < form->edtRequest->y());
        QVERIFY(form->edtRequest->geometry().bottom() < form->redResult->y());
    }

    void statusPanelsShowWholeLinesAtTheirWidths() {
        auto* bar = static_cast<PanelStatusBar*>(form->StatusBar1);
        QCOMPARE(bar->height(), 17);
        for (int i = 0; i < 2; ++i)
            QVERIFY2(rendersApart(bar->panel(i), QStringLiteral("取得_"), QStringLiteral("取得 ")),
                     qPrintable(QStringLiteral("panel %1 cuts the bottom of its text").arg(i)));
        QCOMPARE(bar->panel(0)->width(), 50);
        QCOMPARE(bar->panel(0)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // Panel 1 takes the rest, up to the size grip, at every window width.
        for (const int width : {512, 800}) {
            form->resize(width, form->height());
            QTRY_COMPARE(form->StatusBar1->width(), form->clientWidth());
            const QRect rest = bar->panel(1)->geometry();
            QVERIFY(rest.left() > bar->panel(0)->geometry().right());
            QVERIFY(rest.left() - bar->panel(0)->geometry().right() <= 4);
            QVERIFY2(rest.right() >= bar->width() - 20 && rest.right() < bar->width(),
                     qPrintable(QStringLiteral("panel 1 ends at %1 of %2")
                                    .arg(rest.right())
                                    .arg(bar->width())));
        }
    }

    void radioGroupsCarryTheirCaptionOnTheFrame() {
        for (RadioGroup* group : {form->rgrRequest, form->rgrVersion}) {
            const QImage image = group->grab().toImage();
            const QRgb background = group->palette().color(QPalette::Window).rgb();
            // The frame: its top and bottom lines, left of the caption.
            const QList<int> frame = inkedRows(image, 3, 5, background);
            QVERIFY(!frame.isEmpty());
            const int frameTop = frame.first();
            const int frameBottom = frame.last();
            const int captionWidth =
                group->fontMetrics().horizontalAdvance(group->title().remove(QLatin1Char('&')));
            // The caption: the top line of text, above any item.
            const QList<int> caption =
                inkedRows(image.copy(0, 0, image.width(), group->fontMetrics().height()), 10,
                          10 + captionWidth / 2, background);
            QVERIFY(!caption.isEmpty());
            QVERIFY2(caption.first() < frameTop && frameTop < caption.last(),
                     qPrintable(QStringLiteral("caption rows %1-%2, frame from row %3")
                                    .arg(caption.first())
                                    .arg(caption.last())
                                    .arg(frameTop)));
            for (QAbstractButton* item : group->findChildren<QAbstractButton*>()) {
                QVERIFY2(item->y() > frameTop + 1 && item->geometry().bottom() < frameBottom,
                         qPrintable(item->text() + " overlaps the frame"));
                QVERIFY(item->x() > 1 && item->geometry().right() < group->width() - 2);
            }
        }
    }

    void executeIsTheDefaultButton() {
        QVERIFY(form->btnExec->isDefault());
        QVERIFY(!form->btnCancel->isDefault());
        QVERIFY(!form->btnCancel->autoDefault());
    }
};

QTEST_MAIN(FormLookTest)
#include "form_look_test.moc"
