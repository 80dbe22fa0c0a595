// SPDX-License-Identifier: MIT
// The window's layout rules on a real window: the design figures, the minimum height, the
// button panel, and growing with the window. Each case runs before and after the first show,
// since Qt delivers a hidden widget's resize events only when it is shown.

#include "window/Form1.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/ClientArea.h"
#include "window/toolkit/Fonts.h"
#include "window/toolkit/PanelStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// The layout figures that depend on the client width. checkFigures pairs them with the fixed ones.
// With buttons, terminalWidth is the client width less 97. Without them it is less 16. iconLeft is
// terminalWidth less 36, fieldWidth is terminalWidth less 92, and resultHeight is terminalHeight
// less 80.
struct Figures {
    int commandLeft, commandWidth;
    int terminalWidth, terminalHeight;
    int iconLeft, resultHeight, fieldWidth;
};

const Figures DesignWithButtons{431, 73, 415, 217, 379, 137, 323};
const Figures DesignWithoutButtons{504, 0, 496, 217, 460, 137, 404};

// Each way of pushing the client height below 242. The shrink test expects every one of them to
// spring back to the same figures.
enum class Shrink { WindowMadeLow, ClientHeight100, ClientSize512By1, ButtonsHiddenWindowMadeLow };

// Every control's place, for comparing whole layouts.
QList<QRect> layoutOf(const TForm1& form) {
    // The window's own geometry comes first, then each descendant in findChildren order. Two
    // snapshots of one form compare equal only if every widget is in the same place.
    QList<QRect> rects{form.geometry()};
    for (const QWidget* widget : form.findChildren<QWidget*>())
        rects << widget->geometry();
    return rects;
}

// Shared data rows for the tests that vary only in whether the form has been shown.
void addBeforeAndOnScreenRows() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("before show") << false;
    QTest::newRow("on screen") << true;
}

} // namespace

// These declarations let addColumn and QFETCH carry Figures and Shrink values.
Q_DECLARE_METATYPE(Figures)
Q_DECLARE_METATYPE(Shrink)

class LayoutTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

    // Builds a fresh form for each test and frees it in cleanup. When shown, the wait for exposure
    // lets the resize events from the first show arrive before anything is measured.
    void build(bool shown) {
        form = std::make_unique<TForm1>();
        if (shown) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        }
    }

    // The fixed parts come from here: the command panel is 225 high, the terminal sits at x 8, the
    // icon is a 36 square at y 36, and the result starts at y 80. The status bar is 17 high across
    // the bottom, so at client height 242 it starts at 225.
    void checkFigures(const Figures& f) {
        const int clientWidth = form->clientWidth();
        QCOMPARE(form->pnlCommand->geometry(), QRect(f.commandLeft, 0, f.commandWidth, 225));
        QCOMPARE(form->pnlTerminal->geometry(), QRect(8, 0, f.terminalWidth, f.terminalHeight));
        QCOMPARE(form->cboUrl->width(), f.terminalWidth);
        QCOMPARE(form->edtProxyUrl->width(), f.terminalWidth);
        QCOMPARE(form->pnlIcon->geometry(), QRect(f.iconLeft, 36, 36, 36));
        QCOMPARE(form->redResult->geometry(), QRect(0, 80, f.terminalWidth, f.resultHeight));
        QCOMPARE(form->edtServer->width(), f.fieldWidth);
        QCOMPARE(form->edtProxy->width(), f.fieldWidth);
        QCOMPARE(form->edtRequest->width(), f.fieldWidth);
        QCOMPARE(form->StatusBar1->geometry(),
                 QRect(0, form->clientHeight() - 17, clientWidth, 17));
    }

private slots:
    // Runs once before every test, so the font checks and all later layouts use the substituted
    // faces.
    void initTestCase() { fonts::installSubstitutes(); }
    void cleanup() { form.reset(); }

    void gothicFacesResolveToInstalledJapaneseFonts() {
        build(false);
        const QFontInfo window(form->font());
        const QFontInfo fixed(form->redResult->font());
        QCOMPARE(window.family(), QStringLiteral("IPAPGothic"));
        QCOMPARE(fixed.family(), QStringLiteral("IPAGothic"));
        // Fixed pitch: every half-width character advances the same.
        const QFontMetrics fixedMetrics(form->redResult->font());
        QCOMPARE(fixedMetrics.horizontalAdvance(QLatin1Char('i')),
                 fixedMetrics.horizontalAdvance(QLatin1Char('W')));
        QCOMPARE(window.pixelSize(), 12);
        // Half-width katakana and kanji of the captions have glyphs, not boxes.
        for (const QFont& font : {form->font(), form->redResult->font()})
            for (const char16_t c : u"ﾌｧｲﾙ開実行")
                if (c != 0)
                    QVERIFY(QFontMetrics(font).inFontUcs4(c));
    }

    void designFigures_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("hideButtons");
        QTest::addColumn<Figures>("figures");
        QTest::newRow("buttons shown, before show") << false << false << DesignWithButtons;
        QTest::newRow("buttons shown, on screen") << true << false << DesignWithButtons;
        QTest::newRow("buttons hidden, before show") << false << true << DesignWithoutButtons;
        QTest::newRow("buttons hidden, on screen") << true << true << DesignWithoutButtons;
    }
    void designFigures() {
        QFETCH(bool, shown);
        QFETCH(bool, hideButtons);
        QFETCH(Figures, figures);
        build(shown);
        // Calls the handler directly rather than triggering the action. The isChecked comparison
        // below shows the handler sets the check mark itself.
        if (hideButtons)
            form->BHideClick(form->BHide);
        QCOMPARE(form->clientWidth(), 512);
        QCOMPARE(form->clientHeight(), 242);
        QCOMPARE(form->BHide->isChecked(), hideButtons);
        checkFigures(figures);
    }

    void shrinkingSpringsBack_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<Shrink>("how");
        // Only a window on screen can be made low from outside.
        QTest::addRow("window made low") << true << Shrink::WindowMadeLow;
        QTest::addRow("buttons hidden, window made low")
            << true << Shrink::ButtonsHiddenWindowMadeLow;
        for (const bool shown : {false, true}) {
            const char* when = shown ? "on screen" : "before show";
            QTest::addRow("client height 100, %s", when) << shown << Shrink::ClientHeight100;
            QTest::addRow("client size 512 by 1, %s", when) << shown << Shrink::ClientSize512By1;
        }
    }
    void shrinkingSpringsBack() {
        QFETCH(bool, shown);
        QFETCH(Shrink, how);
        build(shown);
        // Growing first gives every shrink a start above the minimum. At height 400 the terminal
        // is 400 less 17 less 8, which is 375.
        form->setClientSize(640, 400);
        QCOMPARE(form->clientHeight(), 400);
        QCOMPARE(form->pnlTerminal->height(), 375);
        switch (how) {
        case Shrink::WindowMadeLow:
            form->resize(640, 40);
            break;
        case Shrink::ClientHeight100:
            form->setClientHeight(100);
            break;
        case Shrink::ClientSize512By1:
            form->setClientSize(512, 1);
            break;
        case Shrink::ButtonsHiddenWindowMadeLow:
            form->BHideClick(form->BHide);
            form->resize(640, 1);
            break;
        }
        // However the height was lowered, the client height returns to the 242 minimum. The
        // figures then match the design: terminal 217, result 137, status bar at 225.
        QCOMPARE(form->clientHeight(), 242);
        QCOMPARE(form->pnlTerminal->height(), 217);
        QCOMPARE(form->redResult->height(), 137);
        QCOMPARE(form->StatusBar1->y(), 225);
    }

    void hidingTwiceReturnsToFirstLayout_data() { addBeforeAndOnScreenRows(); }
    void hidingTwiceReturnsToFirstLayout() {
        QFETCH(bool, shown);
        build(shown);
        const QList<QRect> first = layoutOf(*form);
        // Through the menu item, so its check mark goes the way the user sees it.
        form->BHide->trigger();
        QVERIFY(form->BHide->isChecked());
        QCOMPARE(form->pnlCommand->width(), 0);
        QVERIFY(layoutOf(*form) != first);
        form->BHide->trigger();
        QVERIFY(!form->BHide->isChecked());
        QCOMPARE(layoutOf(*form), first);
        form->BHide->trigger();
        form->BHide->trigger();
        QCOMPARE(layoutOf(*form), first);
    }

    void widenedWindowWithButtonsHidden_data() { addBeforeAndOnScreenRows(); }
    void widenedWindowWithButtonsHidden() {
        QFETCH(bool, shown);
        build(shown);
        form->BHideClick(form->BHide);
        form->setClientSize(800, 300);
        // The widened figures follow the same rules at 800 by 300. Command left is 800 less 8,
        // which is 792. The terminal is 800 less 16, which is 784, and 300 less 25, which is 275.
        // The icon is at 784 less 36, which is 748. The result is 275 less 80, which is 195. The
        // fields are 784 less 92, which is 692.
        checkFigures({792, 0, 784, 275, 748, 195, 692});
        // The icon stays at the right edge of the terminal panel.
        QCOMPARE(form->pnlIcon->x() + form->pnlIcon->width(), form->pnlTerminal->width());
        // Returning to the design size must give the design figures exactly, so earlier sizes
        // leave nothing behind.
        form->setClientSize(512, 242);
        checkFigures(DesignWithoutButtons);
    }

    void narrowWindowDoesNotBreak() {
        // No minimum width: controls may shrink to nothing, but the rules still apply.
        build(true);
        form->setClientSize(60, 242);
        // At width 60 the command panel starts at 60 less 73 less 8, which is minus 21. The
        // terminal width would be minus 37, so it is expected to clamp to 0.
        QCOMPARE(form->pnlCommand->x(), form->clientWidth() - 73 - 8);
        QCOMPARE(form->pnlTerminal->width(), std::max(form->clientWidth() - 73 - 8 - 16, 0));
        QCOMPARE(form->clientHeight(), 242);
        form->setClientSize(512, 242);
        checkFigures(DesignWithButtons);
    }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
