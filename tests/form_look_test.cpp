// SPDX-License-Identifier: MIT
// What the window shows at the form's sizes, read back from the rendered controls: whole
// lines of text in the displays and the status bar, radio groups with the caption on their
// frame, and the default button.

#include "window/Form1.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/Fonts.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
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

// How a long text reaches a line of the window.
enum class LongText { TypedUrlServer, TypedUrlRequest, TypedProxyDisplay, SetUrl, SetProxy };

QAbstractButton* radioItem(RadioGroup* group, const QString& text) {
    for (QAbstractButton* item : group->findChildren<QAbstractButton*>())
        if (item->text() == text)
            return item;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(LongText)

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

    // A long text that the window puts into a line shows its beginning, which says most (the
    // method, the host); what the user types keeps the caret where the typing goes.
    void longTextsShowTheirBeginning_data() {
        QTest::addColumn<LongText>("how");
        QTest::addColumn<QString>("beginning");
        QTest::newRow("server line") << LongText::TypedUrlServer << QStringLiteral("start-");
        QTest::newRow("request line") << LongText::TypedUrlRequest << QStringLiteral("HEAD /");
        QTest::newRow("proxy display") << LongText::TypedProxyDisplay << QStringLiteral("start-");
        QTest::newRow("URL box set") << LongText::SetUrl << QStringLiteral("http://");
        QTest::newRow("proxy field set") << LongText::SetProxy << QStringLiteral("start-");
    }

    void longTextsShowTheirBeginning() {
        QFETCH(LongText, how);
        QFETCH(QString, beginning);
        const QString host = QStringLiteral("start-") + QString(150, QLatin1Char('h'));
        const QString url = QStringLiteral("http://") + host + QStringLiteral(".example/") +
                            QString(150, QLatin1Char('p'));
        const auto typeInto = [](QLineEdit* edit, const QString& text) {
            edit->setFocus();
            QTest::keyClicks(edit, text);
            QCOMPARE(edit->cursorPosition(), text.size());
        };
        QLineEdit* line = nullptr;
        switch (how) {
        case LongText::TypedUrlServer:
        case LongText::TypedUrlRequest:
            typeInto(form->cboUrl->lineEdit(), url);
            line = how == LongText::TypedUrlServer ? form->edtServer : form->edtRequest;
            break;
        case LongText::TypedProxyDisplay:
            form->lblServerClick(form.get());
            typeInto(form->edtProxyUrl, host + QStringLiteral(":8080"));
            line = form->edtProxy;
            break;
        case LongText::SetUrl:
            toolkit::setText(form->cboUrl, url.toStdString());
            line = form->cboUrl->lineEdit();
            break;
        case LongText::SetProxy:
            form->lblServerClick(form.get());
            toolkit::setText(form->edtProxyUrl, (host + QStringLiteral(":8080")).toStdString());
            line = form->edtProxyUrl;
            break;
        }
        QVERIFY(line->text().startsWith(beginning));
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) > 2 * line->width());
        QCOMPARE(line->cursorPosition(), 0);

        // Drawn as the beginning alone would be; no caret, so only the text shows.
        form->redResult->setFocus();
        const QImage shown = line->grab().toImage();
        const QString text = line->text();
        line->setText(beginning);
        line->setCursorPosition(0);
        const QImage alone = line->grab().toImage();
        line->setText(text);
        const int width = line->fontMetrics().horizontalAdvance(beginning);
        QCOMPARE(shown.copy(0, 0, width, shown.height()), alone.copy(0, 0, width, alone.height()));
    }

    // Tab and Shift+Tab enter a radio group at its selected item, so that Space there keeps the
    // choice; the arrow keys move and select.
    void tabEntersEachGroupAtItsSelection() {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        const auto focusAfter = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            return QApplication::focusWidget();
        };
        const auto fromUrlBox = [&] {
            form->cboUrl->setFocus();
            QTRY_VERIFY(form->cboUrl->hasFocus());
        };

        fromUrlBox();
        QCOMPARE(focusAfter(Qt::Key_Tab), radioItem(form->rgrRequest, QStringLiteral("HEAD")));
        QCOMPARE(focusAfter(Qt::Key_Space), radioItem(form->rgrRequest, QStringLiteral("HEAD")));
        QCOMPARE(form->rgrRequest->itemIndex(), 1);
        QCOMPARE(focusAfter(Qt::Key_Tab), radioItem(form->rgrVersion, QStringLiteral("1.0")));
        QCOMPARE(focusAfter(Qt::Key_Tab, Qt::ShiftModifier),
                 radioItem(form->rgrRequest, QStringLiteral("HEAD")));

        // Chosen from the menu while the focus is elsewhere.
        form->mnuGetClick(form->mnuGet);
        form->mnu09Click(form->mnu09);
        fromUrlBox();
        QCOMPARE(focusAfter(Qt::Key_Tab), radioItem(form->rgrRequest, QStringLiteral("GET")));
        QCOMPARE(focusAfter(Qt::Key_Tab), radioItem(form->rgrVersion, QStringLiteral("0.9")));

        // Chosen with an arrow key, the focus moving along.
        QCOMPARE(focusAfter(Qt::Key_Down), radioItem(form->rgrVersion, QStringLiteral("1.0")));
        QCOMPARE(form->rgrVersion->itemIndex(), 1);
        QCOMPARE(focusAfter(Qt::Key_Tab, Qt::ShiftModifier),
                 radioItem(form->rgrRequest, QStringLiteral("GET")));
        QCOMPARE(focusAfter(Qt::Key_Tab), radioItem(form->rgrVersion, QStringLiteral("1.0")));
        QCOMPARE(focusAfter(Qt::Key_Space), radioItem(form->rgrVersion, QStringLiteral("1.0")));
        QCOMPARE(form->rgrVersion->itemIndex(), 1);
    }

    void urlListRowsAreTwelvePixelsApart() {
        for (const char* url : {"http://c.example/", "http://b.example/", "http://a.example/"})
            toolkit::insertItem(form->cboUrl, 0, url);
        form->cboUrl->showPopup();
        QAbstractItemView* list = form->cboUrl->view();
        QTRY_VERIFY(list->isVisible());
        const auto row = [&](int i) { return list->visualRect(list->model()->index(i, 0)); };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(row(i).height(), 12);
            if (i > 0)
                QCOMPARE(row(i).top() - row(i - 1).top(), 12);
        }
        // Still drawn by the style: rows with different texts look different.
        const QImage rows = list->viewport()->grab().toImage();
        QVERIFY(rows.copy(row(0)) != rows.copy(row(1)));
        form->cboUrl->hidePopup();
    }

    void executeIsTheDefaultButton() {
        QVERIFY(form->btnExec->isDefault());
        QVERIFY(!form->btnCancel->isDefault());
        QVERIFY(!form->btnCancel->autoDefault());
    }
};

QTEST_MAIN(FormLookTest)
#include "form_look_test.moc"
