// SPDX-License-Identifier: MIT
// The window in light and dark themes and at the desktop's scale factors: text that reads on its
// background, a chosen background with readable text, and captions that fit their controls.
// CTest runs it at QT_SCALE_FACTOR 1, 1.5 and 2.

#include "support/ModalDriver.h"
#include "window/Form1.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/Fonts.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/ReadableText.h"

#include "window/toolkit/ByteView.h"
#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QtTest>
#include <memory>

namespace {

// As a dark desktop theme gives it (the colours of a common dark scheme).
QPalette darkPalette() {
    QPalette dark(QColor(0x31, 0x36, 0x3b), QColor(0x23, 0x26, 0x29));
    dark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    dark.setColor(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
    dark.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::PlaceholderText, QColor(0xa1, 0xa9, 0xb1));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6e, 0x71, 0x73));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6e, 0x71, 0x73));
    return dark;
}

// The control as the window shows it, with whatever lies behind it.
QImage shown(TForm1& form, QWidget* control) {
    const QImage window = form.grab().toImage();
    const qreal ratio = window.devicePixelRatio();
    const QRect area(control->mapTo(&form, QPoint(0, 0)) * ratio, control->size() * ratio);
    return window.copy(area);
}

// How far the text of a one-line control stands out from its background, taken at its right
// end where no text is: the most any pixel of its left half differs.
double textContrast(const QImage& image) {
    const QColor background = image.pixelColor(image.width() - 3, image.height() / 2);
    double most = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            most = std::max(most, contrastRatio(image.pixelColor(x, y), background));
    return most;
}

// The columns a label's text inks, drawn without a width limit.
int inkedWidth(const QLabel* label) {
    QLabel copy(label->text());
    copy.setFont(label->font());
    copy.resize(label->width() * 3, label->height());
    const QImage image = copy.grab().toImage();
    const QRgb background = image.pixel(image.width() - 1, 0);
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                right = std::max(right, x);
    return qCeil((right + 1) / image.devicePixelRatio());
}

QString withoutAccessKey(QString caption) {
    return caption.remove(QLatin1Char('&'));
}

} // namespace

class ThemesTest : public QObject {
    Q_OBJECT
    QPalette lightPalette;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<ModalDriver> dialogs;

    void open() {
        form = std::make_unique<TForm1>();
        form->cboUrl->setEditText(QStringLiteral("127.0.0.1:8080/a_b/ユ"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // URL box, server line and request line: their text stands out as ordinary text must.
    void checkTextReads(const char* where) {
        const QList<QPair<QString, QWidget*>> controls = {{"URL box", form->cboUrl->lineEdit()},
                                                          {"server line", form->edtServer},
                                                          {"request line", form->edtRequest}};
        for (const auto& [name, control] : controls) {
            const double contrast = textContrast(shown(*form, control));
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2 text stands out %3:1")
                                                     .arg(where, name)
                                                     .arg(contrast, 0, 'f', 1)));
        }
    }

    // As a desktop's theme change does. Qt 6.4 keeps an application palette's colours in a
    // window already open once it has taken them, so an open window is given the new one too.
    void useTheme(const QPalette& palette) {
        QApplication::setPalette(palette);
        if (form)
            form->setPalette(palette);
    }

    void chooseColour(const QColor& colour) {
        dialogs->expect([colour](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            QVERIFY(dialog);
            dialog->setCurrentColor(colour);
            acceptQueued(dialog);
        });
        form->Color1Click(form->Color1);
    }

private slots:
    void initTestCase() {
        fonts::installSubstitutes();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // The style's own colours, every one of them set, as a desktop theme sets them.
        lightPalette = QApplication::palette();
        lightPalette.setResolveMask(~QPalette::ResolveMask(0));
    }

    void init() { dialogs = std::make_unique<ModalDriver>(); }

    void cleanup() {
        form.reset();
        dialogs.reset();
        useTheme(lightPalette);
    }

    void readableTextColour_data() {
        QTest::addColumn<QColor>("preferred");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const QColor black(Qt::black), white(Qt::white), light(0xfc, 0xfc, 0xfc);
        QTest::newRow("black on white kept") << black << white << black;
        QTest::newRow("black on a light green kept") << black << QColor(10, 200, 30) << black;
        QTest::newRow("black on mid grey kept") << black << QColor(0x80, 0x80, 0x80) << black;
        QTest::newRow("black on navy: white") << black << QColor(0, 0, 0x80) << white;
        QTest::newRow("black on pure blue: white") << black << QColor(0, 0, 0xff) << white;
        QTest::newRow("light on dark kept") << light << QColor(0x23, 0x26, 0x29) << light;
        QTest::newRow("light on yellow: black") << light << QColor(0xff, 0xff, 0xe0) << black;
        QTest::newRow("grey on grey: black")
            << QColor(0x77, 0x77, 0x77) << QColor(0x80, 0x80, 0x80) << black;
    }
    void readableTextColour() {
        QFETCH(QColor, preferred);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QCOMPARE(::readableTextColour(preferred, background), text);
    }

    void lightThemeKeepsBlackText() {
        open();
        for (QWidget* control : QList<QWidget*>{form->cboUrl, form->edtServer, form->edtProxy,
                                                form->edtRequest, form->edtProxyUrl})
            QCOMPARE(control->palette().color(QPalette::Text), QColor(Qt::black));
        checkTextReads("light");
    }

    void darkThemeFromTheStart() {
        QApplication::setPalette(darkPalette());
        open();
        checkTextReads("dark");
    }

    void themeChangedWhileOpen() {
        open();
        useTheme(darkPalette());
        QTRY_VERIFY(form->edtServer->palette().color(QPalette::Text) == QColor(0xfc, 0xfc, 0xfc));
        checkTextReads("changed to dark");
        // The icon's picture blends into the panel again.
        const QImage icon = form->imgIcon->pixmap().toImage();
        QCOMPARE(icon.pixelColor(0, 0), QColor(0x23, 0x26, 0x29));
        useTheme(lightPalette);
        checkTextReads("back to light");
        QCOMPARE(form->imgIcon->pixmap().toImage().pixelColor(0, 0),
                 lightPalette.color(QPalette::Window));
    }

    // The chosen colour is the background in every theme; the text on it reads.
    void chosenBackground_data() {
        QTest::addColumn<bool>("darkFirst");
        QTest::addColumn<QColor>("chosen");
        QTest::addColumn<QColor>("lightThemeText");
        QTest::addColumn<QColor>("darkThemeText");
        const QColor black(Qt::black), white(Qt::white), light(0xfc, 0xfc, 0xfc);
        QTest::newRow("light yellow, light theme first")
            << false << QColor(0xff, 0xff, 0xc0) << black << black;
        QTest::newRow("light yellow, dark theme first")
            << true << QColor(0xff, 0xff, 0xc0) << black << black;
        QTest::newRow("navy") << false << QColor(0, 0, 0x80) << white << light;
        QTest::newRow("mid grey, dark theme first")
            << true << QColor(0x80, 0x80, 0x80) << black << black;
    }
    void chosenBackground() {
        QFETCH(bool, darkFirst);
        QFETCH(QColor, chosen);
        QFETCH(QColor, lightThemeText);
        QFETCH(QColor, darkThemeText);
        if (darkFirst)
            QApplication::setPalette(darkPalette());
        open();
        chooseColour(chosen);
        for (const bool dark : {darkFirst, !darkFirst}) {
            useTheme(dark ? darkPalette() : lightPalette);
            for (QWidget* control :
                 QList<QWidget*>{form->cboUrl, form->edtProxyUrl, form->edtServer, form->edtProxy,
                                 form->edtRequest, form->redResult}) {
                QCOMPARE(control->palette().color(QPalette::Base), chosen);
                QCOMPARE(control->palette().color(QPalette::Text),
                         dark ? darkThemeText : lightThemeText);
            }
            checkTextReads(dark ? "dark, chosen colour" : "light, chosen colour");
        }
        // New keeps the choice.
        form->New1Click(form->New1);
        QCOMPARE(form->edtServer->palette().color(QPalette::Base), chosen);
    }

    // Every caption shows whole at the scale the desktop asks for.
    void captionsFitTheirControls() {
        open();
        form->edtProxy->show();
        QList<QPair<QString, QWidget*>> captions;
        for (QLabel* label : QList<QLabel*>{form->lblServer, form->lblProxy, form->lblRequest})
            captions.append({label->text(), label});
        for (QPushButton* button : {form->btnExec, form->btnCancel})
            captions.append({button->text(), button});
        for (RadioGroup* group : {form->rgrRequest, form->rgrVersion}) {
            captions.append({group->title(), group});
            for (QAbstractButton* item : group->findChildren<QAbstractButton*>())
                captions.append({item->text(), item});
        }
        for (const auto& [caption, control] : captions) {
            const QFontMetrics metrics(control->font());
            // Width of the caption, height of its ink: the form's labels are exactly as high as
            // their font, so the line's spacing is no part of what must fit.
            QSize needed(metrics.size(Qt::TextShowMnemonic, caption).width(),
                         metrics.tightBoundingRect(withoutAccessKey(caption)).height());
            if (auto* label = qobject_cast<QLabel*>(control))
                needed.setWidth(inkedWidth(label));
            else if (qobject_cast<QRadioButton*>(control))
                needed = control->sizeHint(); // the bullet, the gap and the caption
            else if (qobject_cast<QPushButton*>(control) || qobject_cast<RadioGroup*>(control))
                needed.rwidth() += 12; // inside the button's edges, or the frame's and its indent
            QVERIFY2(needed.width() <= control->width() && needed.height() <= control->height(),
                     qPrintable(QStringLiteral("%1 needs %2x%3, has %4x%5")
                                    .arg(withoutAccessKey(caption))
                                    .arg(needed.width())
                                    .arg(needed.height())
                                    .arg(control->width())
                                    .arg(control->height())));
        }
        // A status panel shows a whole line of text.
        auto* bar = static_cast<PanelStatusBar*>(form->StatusBar1);
        for (int i = 0; i < 2; ++i)
            QVERIFY(bar->panel(i)->fontMetrics().height() <=
                    bar->panel(i)->contentsRect().height());
        // So do the server and request lines.
        for (QLineEdit* line : {form->edtServer, form->edtRequest})
            QVERIFY(line->fontMetrics().height() <= line->height());
    }
};

QTEST_MAIN(ThemesTest)
#include "themes_test.moc"
