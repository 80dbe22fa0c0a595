// SPDX-License-Identifier: MIT
// Font, colour, About and the icon's double click on a real window, with the dialogs
// driven as a user would.

#include "support/ModalDriver.h"
#include "support/ViewBytes.h"
#include "window/Form1.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/FontColourDialog.h"
#include "window/toolkit/ShellOpen.h"
#include "window/toolkit/Toolkit.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

// The parts of a font these tests compare, gathered so that one QCOMPARE checks the family, the
// size and the four styles together; the defaulted == compares every field in turn.
struct FontLook {
    QString family;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const FontLook&) const = default;
};

// Reads the attributes the font asks for, not the face the system resolves (QFontInfo is used
// where the resolved face matters).
FontLook lookOf(const QFont& font) {
    return {font.family(), font.pointSize(), font.bold(),
            font.italic(), font.underline(), font.strikeOut()};
}

// QCOMPARE finds this overload by argument-dependent lookup, since FontLook lives in the same
// namespace, and prints it when a comparison fails; a bold 20-point face reads as "DejaVu Serif
// 20pt bold".
char* toString(const FontLook& look) {
    return QTest::toString(QStringLiteral("%1 %2pt%3%4%5%6")
                               .arg(look.family)
                               .arg(look.pointSize)
                               .arg(look.bold ? " bold" : "", look.italic ? " italic" : "",
                                    look.underline ? " underline" : "",
                                    look.strikeOut ? " strike-out" : ""));
}

// An installed face other than the one the form starts with.
QString someFamily() {
    // Takes the first of the two named faces that is installed, otherwise falls back to the first
    // family the database lists.
    const QStringList families = QFontDatabase::families();
    for (const QString& wanted : {QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans")})
        if (families.contains(wanted))
            return wanted;
    return families.value(0);
}

// Fontconfig calls the Japanese gothic "dual width", not fixed pitch: compare the letters.
bool isFixedPitch(const QFont& font) {
    // Four narrow letters and four wide letters with the same advance mean the letters share one
    // width, whatever the font's own pitch flag says.
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(QStringLiteral("iiii")) ==
           metrics.horizontalAdvance(QStringLiteral("WWWW"));
}

} // namespace

// Each test gets a fresh form and ModalDriver from init. Dialogs that the form's handlers open are
// answered, in order, by callbacks queued with expect. The handlers are called directly, with the
// menu item as sender.
class AppearanceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ModalDriver> dialogs;
    // Recreated in init and destroyed in cleanup, before the driver.
    std::unique_ptr<TForm1> form;
    // Every target the form passed to the desktop opener during the current test.
    QStringList handedOver;

    // The order here matches the names list in colourShowsOnScreen.
    QList<QWidget*> singleLineControls() const {
        return {form->cboUrl, form->edtProxyUrl, form->edtServer, form->edtProxy, form->edtRequest};
    }
    // The controls that take the chosen font and colours: the single-line ones plus the result
    // view.
    QList<QWidget*> textControls() const { return singleLineControls() << form->redResult; }
    // Controls whose look never changes.
    QList<QWidget*> otherControls() const {
        // The labels and buttons, captured before a change and compared after it to show the
        // change stayed on the text controls.
        return {form->lblServer, form->lblRequest, form->btnExec, form->btnCancel};
    }

    // The next font dialog confirms `font`; `shown` receives the font it started with.
    void chooseFont(const QFont& font, QFont* shown = nullptr) {
        // The next modal must be the combined font dialog; the handler stores the font it opened
        // with, sets `font` and accepts.
        dialogs->expect([font, shown](QWidget* modal) {
            auto* dialog = qobject_cast<FontColourDialog*>(modal);
            QVERIFY(dialog);
            if (shown)
                *shown = dialog->currentFont();
            dialog->setCurrentFont(font);
            acceptQueued(dialog);
        });
    }

    // The next font dialog confirms its font as it is, with `colour` picked in it.
    void chooseTextColour(const QColor& colour, QColor* shown = nullptr) {
        // Only the colour is set, so the font it confirms is the one the dialog opened with.
        dialogs->expect([colour, shown](QWidget* modal) {
            auto* dialog = qobject_cast<FontColourDialog*>(modal);
            QVERIFY(dialog);
            if (shown)
                *shown = dialog->currentColour();
            dialog->setCurrentColour(colour);
            // Fails here if the dialog does not take the colour as given, rather than later on the
            // controls.
            QCOMPARE(dialog->currentColour(), colour);
            acceptQueued(dialog);
        });
    }

    // One Text colour per text control in the given group, in textControls order.
    QList<QColor> textColours(QPalette::ColorGroup group) const {
        QList<QColor> colours;
        for (QWidget* w : textControls())
            colours << w->palette().color(group, QPalette::Text);
        return colours;
    }

    // Both the active and the inactive group must hold the colour, so it shows whether or not the
    // window has focus; the disabled group is checked separately.
    void checkTextColour(const QColor& wanted) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            QCOMPARE(textColours(group), QList<QColor>(textControls().size(), wanted));
    }

    // Answers the background colour command, whose dialog must be a QColorDialog.
    void chooseColor(const QColor& color, QColor* shown = nullptr) {
        dialogs->expect([color, shown](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            QVERIFY(dialog);
            if (shown)
                *shown = dialog->currentColor();
            dialog->setCurrentColor(color);
            acceptQueued(dialog);
        });
    }

    // Differs from the form's starting font in the family, the size and three styles at once, so a
    // partly applied font shows up.
    QFont chosenFont() const {
        QFont font(someFamily());
        font.setPointSize(20);
        font.setBold(true);
        font.setUnderline(true);
        font.setStrikeOut(true);
        return font;
    }

private slots:
    // The desktop opener is replaced so that a double click on the icon records its target instead
    // of opening anything.
    void init() {
        dialogs = std::make_unique<ModalDriver>();
        form = std::make_unique<TForm1>();
        handedOver.clear();
        setDesktopOpener([this](const QString& target) { handedOver << target; });
    }

    // The driver must have met no modal without a handler and must have no handler left unused;
    // the form is destroyed before the driver it relies on.
    void cleanup() {
        QCOMPARE(dialogs->unexpected(), QStringList());
        QCOMPARE(dialogs->pending(), 0);
        setDesktopOpener({});
        form.reset();
        dialogs.reset();
    }

    // Single-line controls take the chosen look at 9 points, while the result view keeps the full
    // 20 points.
    void fontGoesToTheTextControlsWithNinePointsOnSingleLines() {
        QList<QFont> othersBefore;
        for (QWidget* w : otherControls())
            othersBefore << w->font();

        const QFont wanted = chosenFont();
        chooseFont(wanted);
        form->Font1Click(form->Font1);

        FontLook single = lookOf(wanted);
        single.pointSize = 9;
        for (QWidget* w : singleLineControls()) {
            QCOMPARE(lookOf(w->font()), single);
            // 9 points at the screen's resolution, as a pixel height.
            QCOMPARE(QFontInfo(w->font()).pixelSize(), qRound(9 * w->logicalDpiY() / 72.0));
        }
        QCOMPARE(lookOf(form->redResult->font()), lookOf(wanted));

        for (qsizetype i = 0; i < othersBefore.size(); ++i)
            QCOMPARE(otherControls().at(i)->font(), othersBefore.at(i));
    }

    // OK with no change must keep the form's starting fixed-pitch face at 12 pixels on every text
    // control.
    void fontDialogStartsOnTheFormsFixedPitchFont() {
        const QFontInfo formFace(form->edtRequest->font());
        QVERIFY(isFixedPitch(form->edtRequest->font()));
        QFont shown;
        dialogs->expect([&shown](QWidget* modal) {
            auto* dialog = qobject_cast<FontColourDialog*>(modal);
            QVERIFY(dialog);
            shown = dialog->currentFont();
            acceptQueued(dialog); // OK without a change
        });
        form->Font1Click(form->Font1);

        // Compared through QFontInfo, the family actually resolved, since a requested family may
        // be substituted.
        QCOMPARE(QFontInfo(shown).family(), formFace.family());
        QCOMPARE(QFontInfo(shown).pixelSize(), 12);
        for (QWidget* w : textControls()) {
            const QFontInfo now(w->font());
            QVERIFY2(isFixedPitch(w->font()), qPrintable(now.family()));
            QCOMPARE(now.family(), formFace.family());
            QCOMPARE(now.pixelSize(), 12);
        }
    }

    // A first choice is made and New is run; the second dialog is browsed to 30-point italic and
    // then cancelled.
    void cancelledFontChangesNothingAndIsNotRemembered() {
        QFont shown;
        const QFont wanted = chosenFont();
        chooseFont(wanted);
        form->Font1Click(form->Font1);
        form->New1Click(form->New1);

        QList<QFont> before;
        for (QWidget* w : textControls())
            before << w->font();
        // The handler changes the font and then rejects, so nothing it browsed may reach the
        // controls.
        dialogs->expect([&shown](QWidget* modal) {
            auto* dialog = qobject_cast<FontColourDialog*>(modal);
            QVERIFY(dialog);
            shown = dialog->currentFont();
            QFont browsed = dialog->currentFont();
            browsed.setPointSize(30);
            browsed.setItalic(true);
            dialog->setCurrentFont(browsed);
            rejectQueued(dialog);
        });
        form->Font1Click(form->Font1);
        // The dialog started from the last choice, even after New.
        QCOMPARE(lookOf(shown), lookOf(wanted));
        // The fonts after the cancel equal the fonts before it, control by control.
        for (qsizetype i = 0; i < before.size(); ++i)
            QCOMPARE(textControls().at(i)->font(), before.at(i));

        // What was browsed before the cancel is not offered next time.
        chooseFont(wanted, &shown);
        form->Font1Click(form->Font1);
        QCOMPARE(lookOf(shown), lookOf(wanted));
    }

    // The background command sets only Base on the text controls; their Text and the palettes of
    // the other controls stay as they were.
    void colourIsTheBackgroundOfTheTextControls() {
        QList<QPalette> othersBefore;
        for (QWidget* w : otherControls())
            othersBefore << w->palette();
        QList<QColor> textBefore;
        for (QWidget* w : textControls())
            textBefore << w->palette().color(QPalette::Text);

        const QColor wanted(10, 200, 30);
        chooseColor(wanted);
        form->Color1Click(form->Color1);

        // textControls() is rebuilt on each pass, in the same order as textBefore.
        for (qsizetype i = 0; i < textControls().size(); ++i) {
            QWidget* w = textControls().at(i);
            QCOMPARE(w->palette().color(QPalette::Base), wanted);
            QCOMPARE(w->palette().color(QPalette::Text), textBefore.at(i));
        }
        for (qsizetype i = 0; i < othersBefore.size(); ++i)
            QCOMPARE(otherControls().at(i)->palette(), othersBefore.at(i));
    }

    void colourShowsOnScreen() {
        // The proxy fields are shown explicitly so that they are painted when grabbed.
        form->edtProxyUrl->show();
        form->edtProxy->show();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QColor wanted(10, 200, 30);
        chooseColor(wanted);
        form->Color1Click(form->Color1);
        const QStringList names = {"cboUrl", "edtProxyUrl", "edtServer", "edtProxy", "edtRequest"};
        for (qsizetype i = 0; i < names.size(); ++i) {
            // grab renders the control as it paints; on a 200 by 24 control the sampled point is
            // (150, 12).
            const QImage image = textControls().at(i)->grab().toImage();
            // Away from frames and text: the right end of the control, half-way down.
            const QColor shown = image.pixelColor(image.width() * 3 / 4, image.height() / 2);
            QVERIFY2(shown == wanted, qPrintable(names.at(i) + " shows " + shown.name()));
        }
        // The result view paints its background in the viewport; (10, 10) sits inside its margin.
        QCOMPARE(form->redResult->viewport()->grab().toImage().pixelColor(10, 10), wanted);
    }

    // The same rules as for fonts, applied to the background colour: New keeps the last chosen
    // colour, and a cancel is neither applied nor offered again.
    void cancelledColourChangesNothingAndIsNotRemembered() {
        const QColor wanted(200, 20, 90);
        chooseColor(wanted);
        form->Color1Click(form->Color1);
        form->New1Click(form->New1);

        QColor shown;
        dialogs->expect([&shown](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            QVERIFY(dialog);
            shown = dialog->currentColor();
            dialog->setCurrentColor(Qt::yellow);
            rejectQueued(dialog);
        });
        form->Color1Click(form->Color1);
        // The dialog opened on the colour chosen before New, not on the yellow browsed last time.
        QCOMPARE(shown, wanted);
        for (QWidget* w : textControls())
            QCOMPARE(w->palette().color(QPalette::Base), wanted);

        chooseColor(Qt::blue, &shown);
        form->Color1Click(form->Color1);
        QCOMPARE(shown, wanted);
    }

    // The colour list sits with underline and strike-out, as the platform's font dialog has
    // it, and gives its colour when a user picks one with the keyboard.
    void fontDialogOffersTheBasicColoursAmongItsEffects() {
        QStringList names;
        QList<QColor> colours;
        QString caption;
        // The effects group is taken to be the group box holding a check box; if several do, the
        // last one found wins.
        dialogs->expect([&](QWidget* modal) {
            auto* dialog = qobject_cast<FontColourDialog*>(modal);
            QVERIFY(dialog);
            QGroupBox* effects = nullptr;
            for (QGroupBox* group : dialog->findChildren<QGroupBox*>())
                if (group->findChild<QCheckBox*>())
                    effects = group;
            QVERIFY(effects);
            const QList<QComboBox*> boxes = effects->findChildren<QComboBox*>();
            // Exactly one list may sit among the effects, and its caption is the label whose buddy
            // it is.
            QCOMPARE(boxes.size(), 1);
            QComboBox* list = boxes.first();
            for (int i = 0; i < list->count(); ++i) {
                names << list->itemText(i);
                colours << list->itemData(i).value<QColor>();
            }
            for (QLabel* label : effects->findChildren<QLabel*>())
                if (label->buddy() == list)
                    caption = label->text();
            // The list opens on its first entry, black.
            QCOMPARE(list->currentIndex(), 0);
            // Down twice from black, then the last with End: white.
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Down);
            // Two presses of Down reach the third entry, 0x008000, and the dialog reports it at
            // once, before any accept.
            QCOMPARE(dialog->currentColour(), QColor(0x008000));
            // End moves to the last entry, whose colour the later checkTextColour expects to be
            // white.
            QTest::keyClick(list, Qt::Key_End);
            acceptQueued(dialog);
        });
        form->Font1Click(form->Font1);

        QCOMPARE(caption, QStringLiteral("色(&C):"));
        QCOMPARE(names, QStringList({"黒", "栗色", "緑", "オリーブ", "紺", "紫", "青緑", "灰色",
                                     "銀色", "赤", "黄緑", "黄", "青", "赤紫", "水色", "白"}));
        // The sixteen basic colours in the order the list must offer them, matched entry by entry
        // against the item data.
        const QList<QRgb> rgb = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                 0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        QCOMPARE(colours.size(), rgb.size());
        for (qsizetype i = 0; i < rgb.size(); ++i)
            QCOMPARE(colours.at(i), QColor(rgb.at(i)));
        checkTextColour(Qt::white);
    }

    // The colour picked in the font dialog sets only Text on the text controls; their Base and the
    // other controls' palettes stay as they were.
    void fontColourIsTheTextColourOfTheTextControls() {
        QList<QPalette> othersBefore;
        for (QWidget* w : otherControls())
            othersBefore << w->palette();
        QList<QColor> backgroundBefore;
        for (QWidget* w : textControls())
            backgroundBefore << w->palette().color(QPalette::Base);

        chooseTextColour(QColor(0x800000));
        form->Font1Click(form->Font1);

        checkTextColour(QColor(0x800000));
        for (qsizetype i = 0; i < textControls().size(); ++i)
            QCOMPARE(textControls().at(i)->palette().color(QPalette::Base), backgroundBefore.at(i));
        for (qsizetype i = 0; i < othersBefore.size(); ++i)
            QCOMPARE(otherControls().at(i)->palette(), othersBefore.at(i));
        // Greyed text stays the theme's, so a disabled box still looks disabled.
        QCOMPARE(form->cboUrl->palette().color(QPalette::Disabled, QPalette::Text),
                 form->palette().color(QPalette::Disabled, QPalette::Text));
    }

    // A text colour of the user's is kept on any background of the user's, even where the
    // theme's text would be replaced for contrast; and the font alone leaves the theme's.
    void chosenColoursCombine_data() {
        // The same two choices made in either order must give the same result.
        QTest::addColumn<bool>("backgroundFirst");
        QTest::newRow("background, then text colour") << true;
        QTest::newRow("text colour, then background") << false;
    }
    // A black background alone turns the text white, as checked first; a text colour chosen by the
    // user stays navy, whichever choice came first.
    void chosenColoursCombine() {
        QFETCH(bool, backgroundFirst);
        const QColor background(Qt::black);
        const QColor text(0x000080); // navy on black: the user's choice, not the contrast rule's
        if (backgroundFirst) {
            chooseColor(background);
            form->Color1Click(form->Color1);
            // The contrast rule: with only the background chosen, the text on black is white.
            checkTextColour(Qt::white);
        }
        chooseTextColour(text);
        form->Font1Click(form->Font1);
        if (!backgroundFirst) {
            chooseColor(background);
            form->Color1Click(form->Color1);
        }
        checkTextColour(text);
        for (QWidget* w : textControls())
            QCOMPARE(w->palette().color(QPalette::Base), background);

        // A font confirmed later without touching the colour keeps the colour chosen before.
        chooseFont(chosenFont());
        form->Font1Click(form->Font1);
        checkTextColour(text);
    }

    // A palette set on the form reaches its children, and a font change alone must not replace the
    // theme's light text.
    void fontAloneKeepsTheThemesTextColour() {
        // A dark theme: the form's black would vanish on it.
        QPalette dark = form->palette();
        dark.setColor(QPalette::Base, QColor(0x1b1e20));
        dark.setColor(QPalette::Text, QColor(0xfcfcfc));
        form->setPalette(dark);
        const QList<QColor> before = textColours(QPalette::Active);
        QCOMPARE(before.first(), QColor(0xfcfcfc));
        chooseFont(chosenFont());
        form->Font1Click(form->Font1);
        QCOMPARE(textColours(QPalette::Active), before);
    }

    // After New the red text stays, the cancelled blue is not applied, and the next dialog opens
    // on red.
    void cancelledTextColourIsNotRemembered() {
        chooseTextColour(Qt::red);
        form->Font1Click(form->Font1);
        form->New1Click(form->New1);

        QColor shown;
        dialogs->expect([&shown](QWidget* modal) {
            auto* dialog = qobject_cast<FontColourDialog*>(modal);
            QVERIFY(dialog);
            shown = dialog->currentColour();
            dialog->setCurrentColour(Qt::blue);
            rejectQueued(dialog);
        });
        form->Font1Click(form->Font1);
        QCOMPARE(shown, QColor(Qt::red));
        checkTextColour(Qt::red);

        chooseTextColour(Qt::yellow, &shown);
        form->Font1Click(form->Font1);
        QCOMPARE(shown, QColor(Qt::red));
        checkTextColour(Qt::yellow);
    }

    void textColourShowsOnScreen() {
        // cboUrlChange is run by hand, as the form would after the edit, so that the controls hold
        // text to paint.
        form->cboUrl->setEditText(QStringLiteral("http://server.example/page.html"));
        form->cboUrlChange(form->cboUrl);
        setDocumentBytes(*form->redResult, "HTTP/1.0 200 OK");
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Counts clearly red pixels: red above 180 with green and blue below 90.
        const auto reddish = [](QWidget* w) {
            const QImage image = w->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += c.red() > 180 && c.green() < 90 && c.blue() < 90;
                }
            return count;
        };
        // None of these may show red before the change, and each must show more than ten red
        // pixels after it.
        const QList<QWidget*> shown = {form->cboUrl, form->edtServer, form->edtRequest,
                                       form->redResult->viewport()};
        for (QWidget* w : shown)
            QCOMPARE(reddish(w), 0);
        chooseTextColour(Qt::red);
        form->Font1Click(form->Font1);
        for (QWidget* w : shown)
            QVERIFY2(reddish(w) > 10, qPrintable(w->objectName()));
    }

    void aboutShowsNameVersionAndDescription() {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QList<QAbstractButton*> buttons;
        QWidget* owner = nullptr;
        // The box must be owned by the form and carry a single OK button, which the handler clicks
        // to close it.
        dialogs->expect([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons();
            owner = box->parentWidget();
            QVERIFY(box->button(QMessageBox::Ok));
            box->button(QMessageBox::Ok)->click();
        });
        form->About1Click(form->About1);

        QCOMPARE(title, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
        QCOMPARE(icon, QMessageBox::Information);
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(owner, form.get());
        // Five lines: the program name with the build's version macro, a blank line, then three
        // non-empty description lines.
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral("Vostrelline " VOSTRELLINE_VERSION));
        QCOMPARE(lines.at(1), QString());
        for (const QString& line : lines.mid(2)) {
            QVERIFY(!line.trimmed().isEmpty());
            QVERIFY(!line.contains(QLatin1Char('\r')));
            // Program text: every character has a code page 932 form.
            QCOMPARE(toolkit::qs(cp932::encode(line)), line);
        }
    }

    // One leading slash is dropped before the text is opened, and nothing is opened when nothing
    // is left; "//host/share" opens "/host/share", and blanks are kept as typed.
    void iconDoubleClickOpensTheTypedUrl_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("slash alone") << "/" << QStringList();
        QTest::newRow("address") << "http://server.example/a.html"
                                 << QStringList{"http://server.example/a.html"};
        QTest::newRow("one slash dropped")
            << "/http://intranet/" << QStringList{"http://intranet/"};
        QTest::newRow("two slashes keep one") << "//host/share" << QStringList{"/host/share"};
        QTest::newRow("not trimmed") << " server.example " << QStringList{" server.example "};
        QTest::newRow("blank after slash") << "/ " << QStringList{" "};
        QTest::newRow("Japanese") << "http://例え.jp/ﾍﾟｰｼﾞ" << QStringList{"http://例え.jp/ﾍﾟｰｼﾞ"};
    }

    // The signal is emitted directly; the typed text must be passed on and the combo box must
    // still show it afterwards.
    void iconDoubleClickOpensTheTypedUrl() {
        QFETCH(QString, typed);
        QFETCH(QStringList, opened);
        form->cboUrl->setEditText(typed);
        // As bound in the form; the single click's own handler is not part of this.
        emit form->imgIcon->doubleClicked();
        QCOMPARE(handedOver, opened);
        QCOMPARE(form->cboUrl->currentText(), typed);
    }
};

// QTEST_MAIN sets up a widget application, which these tests need.
QTEST_MAIN(AppearanceTest)
#include "appearance_test.moc"
