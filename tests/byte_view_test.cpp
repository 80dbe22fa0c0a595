// SPDX-License-Identifier: MIT
// The result view over code page 932 bytes: where the caret stands and how it moves, selection
// by keys and mouse, editing and undo, input methods, the clipboard, and a run's answer shown as
// it arrives.

#include "support/ByteConversions.h"
#include "window/ByteDocument.h"
#include "window/TextStore.h"
#include "window/toolkit/ByteMimeData.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/Fonts.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// Turns a string of hex digits into the raw bytes, so each row can give the exact code page 932
// bytes under test without escapes in a string literal.
QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

// A fresh store holding the bytes in a single append, which is enough for the short texts these
// tests use.
std::shared_ptr<TextStore> storeOf(const QByteArray& bytes) {
    auto store = std::make_shared<TextStore>();
    store->append(view(bytes));
    return store;
}

// The second argument to reset is the whole byte count, so the document starts out showing every
// byte of the store.
ByteDocument documentOf(const QByteArray& bytes) {
    ByteDocument document;
    document.reset(storeOf(bytes), static_cast<std::size_t>(bytes.size()));
    return document;
}

// Copies the whole document back out, from offset 0 to its size, so checks compare exact bytes
// rather than what is displayed.
QByteArray textOf(const ByteView& shown) {
    return bytesOf(shown.document().copy(0, shown.document().size()));
}

// A fixed pixel size keeps measured widths independent of the screen's resolution, so the expected
// caret positions are comparable in pixels.
QFont proportionalFont() {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(16);
    return font;
}

// The caret's left edge in the view's own coordinates.
double caretX(const ByteView& shown) {
    // toRect truncates to whole pixels, so every caret position these tests compare is an integer
    // even though it is returned as a double.
    return shown.inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
}

// Where a text edit puts the pen after `shown`: whole runs between tabs measured at once, as
// they are drawn, a tab to the next multiple of its distance.
double penAfter(const QFont& font, const QString& shown) {
    // Kerning is turned off on a copy so that pairs inside a run are measured at their plain
    // advances, with the caller's font left untouched.
    QFont drawn = font;
    drawn.setKerning(false);
    const QFontMetricsF metrics(drawn);
    double x = 0;
    // Splitting on tabs gives the runs between them; the first run has no tab before it.
    const QStringList runs = shown.split(u'\t');
    for (qsizetype i = 0; i < runs.size(); ++i) {
        // A tab moves the pen to the next multiple of 80 pixels, strictly past it: at x = 35 it
        // goes to 80, and at x = 80 exactly it goes to 160, not staying at 80.
        if (i > 0)
            x = (std::floor(x / 80) + 1) * 80;
        x += metrics.horizontalAdvance(runs[i]);
    }
    return x;
}

// Moves the caret to the offset, which collapses any selection, and returns the middle of the
// caret's rectangle. The rectangle is in the view's coordinates, so the viewport's position is
// subtracted to give a point for mouse events sent to the viewport. Callers that need a clean
// state reset the selection afterwards.
QPoint caretPoint(ByteView& shown, std::size_t offset) {
    shown.select(offset, offset);
    const QRect rect = shown.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return rect.center() - shown.viewport()->pos();
}

// Owns a view that is sized, given the font and document, then shown, activated and focused, so
// key clicks reach it. Tests that hit-test or paint still wait for the window to be exposed.
class Shown {
public:
    // The font is passed by value and defaults to the fixed-pitch one, so most tests measure in
    // fixed pitch and only the proportional rows override it.
    explicit Shown(const QByteArray& bytes, QFont font = fonts::fixedPitchFont()) {
        view.setFont(font);
        view.resize(400, 200);
        view.setDocument(documentOf(bytes));
        view.show();
        view.activateWindow();
        view.setFocus();
    }
    ByteView view;
};

} // namespace

// Each slot builds its own view, so no caret, selection or undo history carries from one test to
// the next. The clipboard is shared, however, and each clipboard test fills it before reading.
class ByteViewTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test function, so the substitutes are in place before the first font is
    // built.
    void initTestCase() { fonts::installSubstitutes(); }

    // Painting and placing agree: the caret stands where the units before it end when drawn
    // as one run, whatever their widths.
    void caretStandsWhereTheTextBeforeItEnds_data() {
        // Each row gives the bytes, a byte offset, and the text drawn before that offset. The
        // expected caret x is that text measured as one run.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("proportional");
        // Every case runs twice, once in each font, so both equal and unequal glyph widths are
        // covered.
        for (const bool proportional : {false, true}) {
            const char* font = proportional ? ", proportional" : ", fixed";
            // Offset 4 lies after the two letters and the two-byte character, so the caret must
            // stand where "ab漢" ends when drawn.
            QTest::addRow("after a double-byte character%s", font)
                << hex("61628abf63") << 4 << QStringLiteral("ab漢") << proportional;
            QTest::addRow("after a duplicate pair%s", font)
                << hex("fa4a6c") << 2 << QStringLiteral("Ⅰ") << proportional;
            // As the rows show, a byte that does not form a character is measured as U+F700 plus
            // the byte's value: the zero byte as U+F700, the lead bytes as U+F783 and U+F786.
            QTest::addRow("after a zero byte%s", font)
                << hex("610062") << 2 << QStringLiteral("a\uF700") << proportional;
            QTest::addRow("after a lone lead byte%s", font)
                << hex("6183206c") << 2 << QStringLiteral("a\uF783") << proportional;
            QTest::addRow("after an unassigned pair%s", font)
                << hex("6186a06c") << 3 << QStringLiteral("a\uF786\uF7A0") << proportional;
            QTest::addRow("after a tab%s", font)
                << hex("6162096c") << 3 << QStringLiteral("ab\t") << proportional;
            // The caret sits beyond a tab, so the run after the tab starts at the tab stop and not
            // where "a" ends.
            QTest::addRow("after text beyond a tab%s", font)
                << hex("61096c6c") << 4 << QStringLiteral("a\tll") << proportional;
            QTest::addRow("half-width kana and Latin%s", font)
                << hex("b1b2575741") << 5 << QStringLiteral("ｱｲWWA") << proportional;
        }
    }
    // Measured relative to the caret at offset 0, so the left margin cancels out. The expected
    // value floors the absolute pen position, because drawing lands on whole pixels. For example,
    // with start = 4 and a pen of 27.6, the expected offset is floor(31.6) - 4 = 27.
    void caretStandsWhereTheTextBeforeItEnds() {
        QFETCH(QByteArray, text);
        QFETCH(int, offset);
        QFETCH(QString, before);
        QFETCH(bool, proportional);
        Shown shown(text, proportional ? proportionalFont() : fonts::fixedPitchFont());
        shown.view.select(0, 0);
        const double start = caretX(shown.view);
        shown.view.select(std::size_t(offset), std::size_t(offset));
        QCOMPARE(caretX(shown.view) - start,
                 std::floor(penAfter(shown.view.font(), before) + start) - start);
    }

    // Keys move the caret a unit at a time: a double-byte character, a lone lead byte and a
    // line break (CR LF or a lone CR) are each one step.
    void keysMoveByUnits_data() {
        // Rows start with a collapsed caret at `from`, press one key with modifiers, and expect
        // the resulting anchor and caret as byte offsets.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        // Modifiers are kept as plain ints so the data columns hold one simple type; they are
        // converted back to flags when the key is sent.
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        const QByteArray kanji = hex("618abf62");     // a漢b
        const QByteArray lone = hex("6183206200");    // a, lone lead byte, blank, b, zero
        const QByteArray lines = hex("610d0a620d63"); // a CR LF b CR c
        // From offset 1, one Right step crosses both bytes of the character and lands at 3, never
        // in the middle.
        QTest::newRow("right over a double-byte character")
            << kanji << 1 << int(Qt::Key_Right) << none << 3 << 3;
        QTest::newRow("left over a double-byte character")
            << kanji << 3 << int(Qt::Key_Left) << none << 1 << 1;
        QTest::newRow("shift+right selects a double-byte character")
            << kanji << 1 << int(Qt::Key_Right) << shift << 1 << 3;
        QTest::newRow("shift+left selects a double-byte character")
            << kanji << 3 << int(Qt::Key_Left) << shift << 3 << 1;
        QTest::newRow("right over a lone lead byte")
            << lone << 1 << int(Qt::Key_Right) << none << 2 << 2;
        // Left from the end, offset 5, crosses only the zero byte to 4, because a zero byte is a
        // one-byte unit.
        QTest::newRow("left over a zero byte") << lone << 5 << int(Qt::Key_Left) << none << 4 << 4;
        QTest::newRow("right over CR LF") << lines << 1 << int(Qt::Key_Right) << none << 3 << 3;
        QTest::newRow("left over CR LF") << lines << 3 << int(Qt::Key_Left) << none << 1 << 1;
        QTest::newRow("shift+right selects CR LF")
            << lines << 1 << int(Qt::Key_Right) << shift << 1 << 3;
        // The lone CR at offset 4 is one unit, so Right goes to 5, the start of "c".
        QTest::newRow("right over a lone CR") << lines << 4 << int(Qt::Key_Right) << none << 5 << 5;
        // The caret is at column 1 on the first line; the second line starts at offset 3, so Down
        // lands at 3 + 1 = 4, after "b".
        QTest::newRow("down keeps the column") << lines << 1 << int(Qt::Key_Down) << none << 4 << 4;
        // Up from offset 5, column 0 of the last line, goes to column 0 of the line before, offset
        // 3.
        QTest::newRow("up to the line before") << lines << 5 << int(Qt::Key_Up) << none << 3 << 3;
        // Shift+Down from 0 keeps the anchor and moves the caret to column 0 of the next line, so
        // the selection covers "a" and CR LF.
        QTest::newRow("shift+down selects the break")
            << lines << 0 << int(Qt::Key_Down) << shift << 0 << 3;
        // End stops before the line's break, at 4, rather than after the CR.
        QTest::newRow("end of line") << lines << 3 << int(Qt::Key_End) << none << 4 << 4;
        QTest::newRow("home of line") << lines << 4 << int(Qt::Key_Home) << none << 3 << 3;
        QTest::newRow("ctrl+end") << lines << 0 << int(Qt::Key_End) << ctrl << 6 << 6;
        // Ctrl+Shift+Home keeps the anchor at 5 and moves the caret to 0.
        QTest::newRow("ctrl+shift+home")
            << lines << 5 << int(Qt::Key_Home) << ctrl + shift << 5 << 0;
        // All three lines fit in the 200-pixel view, so a page down reaches the last line at
        // column 0, offset 5.
        QTest::newRow("page down to the last line")
            << lines << 0 << int(Qt::Key_PageDown) << none << 5 << 5;
        // Ctrl+Right skips the word and the blank after it, stopping at the next word's start.
        QTest::newRow("ctrl+right to the next word")
            << QByteArray("abc def") << 0 << int(Qt::Key_Right) << ctrl << 4 << 4;
        QTest::newRow("ctrl+left to the word's start")
            << QByteArray("abc def") << 6 << int(Qt::Key_Left) << ctrl << 4 << 4;
        // The kanji run is four bytes, and a word step stops where the script changes to hiragana,
        // at byte 4.
        QTest::newRow("ctrl+right over a kanji run")
            << hex("8abf8e9a82a982c8") << 0 << int(Qt::Key_Right) << ctrl << 4 << 4;
        QTest::newRow("ctrl+left over a hiragana run")
            << hex("8abf8e9a82a982c8") << 8 << int(Qt::Key_Left) << ctrl << 4 << 4;
        QTest::newRow("ctrl+shift+right selects a word")
            << QByteArray("abc def") << 0 << int(Qt::Key_Right) << ctrl + shift << 0 << 4;
        // At the end of "a", Ctrl+Right crosses the break to the start of the next line, offset 3,
        // rather than staying put.
        QTest::newRow("ctrl+right at the line's end goes to the next line")
            << lines << 1 << int(Qt::Key_Right) << ctrl << 3 << 3;
    }
    // The caret is first collapsed at `from` so the key's effect is measured from a known place.
    void keysMoveByUnits() {
        QFETCH(QByteArray, text);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        Shown shown(text);
        shown.view.select(std::size_t(from), std::size_t(from));
        QTest::keyClick(&shown.view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(int(shown.view.anchor()), anchor);
        QCOMPARE(int(shown.view.caret()), caret);
    }

    // With a selection, Left goes to its left end and Right to its right end, whichever side the
    // caret was on, and the selection clears. Neither key moves a further unit.
    void leftAndRightCollapseASelection() {
        Shown shown(hex("618abf62"));
        shown.view.select(1, 3);
        QTest::keyClick(&shown.view, Qt::Key_Left);
        QCOMPARE(int(shown.view.caret()), 1);
        QVERIFY(!shown.view.hasSelection());
        shown.view.select(3, 1);
        QTest::keyClick(&shown.view, Qt::Key_Right);
        QCOMPARE(int(shown.view.caret()), 3);
    }

    // The mouse places the caret on the nearer side of the unit it points into, and drags,
    // Shift+click and a double click select whole units.
    void mouseSelectsWholeUnits_data() {
        // Press and drag positions are byte offsets turned into points at the caret's centre
        // there. The expected anchor and caret check that a drag never ends inside a unit.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("pressAt");
        QTest::addColumn<int>("dragTo");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        QTest::newRow("drag over a double-byte character") << hex("618abf62") << 1 << 3 << 1 << 3;
        // Dragging backwards keeps the anchor at the press point, 4, with the caret before it, at
        // 1.
        QTest::newRow("drag back over a double-byte character")
            << hex("618abf62") << 4 << 1 << 4 << 1;
        QTest::newRow("drag over a lone lead byte") << hex("6183206200") << 0 << 2 << 0 << 2;
        // Dragging from 1 to 5 crosses CR LF to the next line, so the selection includes both
        // bytes of the break.
        QTest::newRow("drag over CR LF to the next line")
            << hex("61620d0a6364") << 1 << 5 << 1 << 5;
        QTest::newRow("drag over a lone CR") << hex("61620d6364") << 2 << 4 << 2 << 4;
    }
    // Both points are computed before the press, because caretPoint moves the caret. The caret is
    // then reset to 0 so the press starts from a state that differs from the expected one.
    void mouseSelectsWholeUnits() {
        QFETCH(QByteArray, text);
        QFETCH(int, pressAt);
        QFETCH(int, dragTo);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        Shown shown(text);
        // Hit-testing needs the view shown and laid out, otherwise the caret rectangle and the
        // mouse point do not match.
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        const QPoint from = caretPoint(shown.view, std::size_t(pressAt));
        const QPoint to = caretPoint(shown.view, std::size_t(dragTo));
        shown.view.select(0, 0);
        // Mouse events go to the viewport, the widget that paints the text and receives clicks.
        QTest::mousePress(shown.view.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(shown.view.viewport(), to);
        QTest::mouseRelease(shown.view.viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(int(shown.view.anchor()), anchor);
        QCOMPARE(int(shown.view.caret()), caret);
    }

    // A drag that leaves the view goes on scrolling while the mouse stays outside.
    void dragOutsideScrolls() {
        // 300 lines of "line N" plus CR LF, far more than 200 pixels can show, so there is room to
        // scroll. The shortest line, for N = 0, is 8 bytes.
        QByteArray text;
        for (int i = 0; i < 300; ++i)
            text += "line " + QByteArray::number(i) + "\r\n";
        Shown shown(text);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        QWidget* viewport = shown.view.viewport();
        // The press near the left edge of the first line puts the anchor at offset 0.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(1, 10));
        // The mouse is moved once, 30 pixels below the viewport, and then left there. Any further
        // scrolling has to come from the view itself.
        QTest::mouseMove(viewport, QPoint(10, viewport->height() + 30));
        const int first = shown.view.verticalScrollBar()->value();
        // Polls until the bar has moved more than 5 steps past where it was when the mouse left
        // the viewport.
        QTRY_VERIFY(shown.view.verticalScrollBar()->value() > first + 5);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() + 30));
        const int stopped = shown.view.verticalScrollBar()->value();
        // 200 ms after the release the bar must not have moved, so the automatic scrolling stops
        // with the button.
        QTest::qWait(200);
        QCOMPARE(shown.view.verticalScrollBar()->value(), stopped);
        QCOMPARE(shown.view.anchor(), std::size_t(0));
        // The scroll bar counts lines, and each line is at least 8 bytes, so a caret below
        // `stopped` lines is past 7 * stopped bytes. For example, with stopped = 20 the caret must
        // be beyond 140.
        QVERIFY(shown.view.caret() > std::size_t(stopped) * 7);
    }

    // The click points are a quarter of the character's width in from each edge, so each lies
    // clearly on one side of the character's middle.
    void clickPlacesTheCaretOnTheNearerSide() {
        Shown shown(hex("618abf62"));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        const QPoint before = caretPoint(shown.view, 1);
        const QPoint after = caretPoint(shown.view, 3);
        const int width = after.x() - before.x();
        // A width of more than 4 pixels keeps width / 4 at least 1, so the click points are inside
        // the character and not on its edges.
        QVERIFY(width > 4);
        QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {},
                          QPoint(before.x() + width / 4, before.y()));
        QCOMPARE(int(shown.view.caret()), 1);
        QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {},
                          QPoint(after.x() - width / 4, before.y()));
        QCOMPARE(int(shown.view.caret()), 3);
        // Shift+click extends from where the caret was.
        QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, Qt::ShiftModifier, before);
        QCOMPARE(int(shown.view.anchor()), 3);
        QCOMPARE(int(shown.view.caret()), 1);
    }

    // A click on the selection, without dragging it, places the caret there.
    void clickOnTheSelectionPlacesTheCaret() {
        // The click point is measured before the selection is made, because caretPoint collapses
        // it. The point is 2 pixels past offset 3, inside "d".
        Shown shown(QByteArray("abcdef"));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        const QPoint inside = caretPoint(shown.view, 3) + QPoint(2, 0);
        shown.view.select(1, 5);
        // The press alone leaves the selection and caret as they were, at 5, since a press on a
        // selection may start a drag.
        QTest::mousePress(shown.view.viewport(), Qt::LeftButton, {}, inside);
        QCOMPARE(int(shown.view.caret()), 5);
        // Releasing without moving turns the press into a click: the caret goes to 3 and the
        // selection clears.
        QTest::mouseRelease(shown.view.viewport(), Qt::LeftButton, {}, inside);
        QCOMPARE(int(shown.view.caret()), 3);
        QVERIFY(!shown.view.hasSelection());
    }

    // Text dragged in from another program goes in where it is dropped, selected.
    void dropPutsTextInWhereItFalls() {
        // The drag events are built by hand and sent straight to the viewport. Enter, move and
        // drop must each be accepted for the drop to count.
        Shown shown(QByteArray("abcdef"));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        const QPoint at = caretPoint(shown.view, 2);
        QMimeData data;
        data.setText(QStringLiteral("日本"));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(shown.view.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent over(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(shown.view.viewport(), &over);
        QVERIFY(over.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(shown.view.viewport(), &drop);
        QVERIFY(drop.isAccepted());
        // The two dropped characters are encoded and inserted at offset 2. The anchor at 2 and the
        // caret at 6 show the inserted bytes selected, four bytes for two characters.
        QCOMPARE(textOf(shown.view), hex("616293fa967b63646566"));
        QCOMPARE(int(shown.view.anchor()), 2);
        QCOMPARE(int(shown.view.caret()), 6);

        // In read-only mode the view refuses the drag at its entry, so no drop can follow.
        shown.view.setReadOnly(true);
        QDragEnterEvent refused(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(shown.view.viewport(), &refused);
        QVERIFY(!refused.isAccepted());
    }

    // Rows give a byte offset to double-click inside and the word's expected start and end.
    void doubleClickSelectsAWord_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // "abc 漢字かな"
        const QByteArray mixed = hex("616263208abf8e9a82a982c8");
        // Offset 1 is inside "abc", so the word runs from 0 to the blank at 3.
        QTest::newRow("letters") << mixed << 1 << 0 << 3;
        // Offset 6 is inside the kanji run of bytes 4 to 8; the hiragana after it is a separate
        // word.
        QTest::newRow("a kanji run") << mixed << 6 << 4 << 8;
        QTest::newRow("a hiragana run") << mixed << 9 << 8 << 12;
        // Underscores and digits join letters into one word, "a_1b" from 4 to 8, while the dot
        // ends it.
        QTest::newRow("letters and digits with underscores")
            << QByteArray("x = a_1b.c") << 5 << 4 << 8;
    }
    void doubleClickSelectsAWord() {
        QFETCH(QByteArray, text);
        QFETCH(int, at);
        QFETCH(int, from);
        QFETCH(int, to);
        Shown shown(text);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        // Just after the unit's left edge.
        const QPoint point = caretPoint(shown.view, std::size_t(at)) + QPoint(2, 0);
        QTest::mouseDClick(shown.view.viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(int(shown.view.anchor()), from);
        QCOMPARE(int(shown.view.caret()), to);
    }

    // Each kind of edit changes the bytes as it should, and undo gives back the bytes before it
    // with what it restored selected.
    void editsAndTheirUndo_data() {
        // Each row sets a selection, sends keys, and checks the edited bytes. Ctrl+Z then has to
        // restore the original bytes and leave the given selection.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("edited");
        QTest::addColumn<int>("undoneFrom");
        QTest::addColumn<int>("undoneTo");
        const QByteArray kanji = hex("618abf62"); // a漢b
        // Plain typing removes nothing, so undo leaves only a collapsed caret where the typing
        // began.
        QTest::newRow("typing after a double-byte character")
            << kanji << 3 << 3 << "xy" << hex("618abf787962") << 3 << 3;
        QTest::newRow("typing Japanese")
            << kanji << 0 << 0 << "日本" << hex("93fa967b618abf62") << 0 << 0;
        // Typing over the two-byte character replaces both bytes; undo brings them back selected,
        // from 1 to 3.
        QTest::newRow("typing over a selection")
            << kanji << 1 << 3 << "x" << hex("617862") << 1 << 3;
        // Enter and Shift+Enter both insert CR LF, never a bare LF.
        QTest::newRow("Enter") << kanji << 3 << 3 << "<enter>" << hex("618abf0d0a62") << 3 << 3;
        QTest::newRow("Shift+Enter")
            << kanji << 3 << 3 << "<shift-enter>" << hex("618abf0d0a62") << 3 << 3;
        QTest::newRow("Tab") << kanji << 1 << 1 << "<tab>" << hex("61098abf62") << 1 << 1;
        // Backspace after a double-byte character removes both bytes at once, and undo selects the
        // two restored bytes.
        QTest::newRow("Backspace after a double-byte character")
            << kanji << 3 << 3 << "<backspace>" << hex("6162") << 1 << 3;
        QTest::newRow("Backspace after a duplicate pair")
            << hex("61fa4a62") << 3 << 3 << "<backspace>" << hex("6162") << 1 << 3;
        QTest::newRow("Delete before a double-byte character")
            << kanji << 1 << 1 << "<delete>" << hex("6162") << 1 << 3;
        QTest::newRow("Delete before CR LF")
            << hex("610d0a62") << 1 << 1 << "<delete>" << hex("6162") << 1 << 3;
        QTest::newRow("Backspace after CR LF")
            << hex("610d0a62") << 3 << 3 << "<backspace>" << hex("6162") << 1 << 3;
        // A lone lead byte is one unit, so Backspace removes one byte and undo selects only
        // offsets 1 to 2.
        QTest::newRow("Backspace after a lone lead byte")
            << hex("618320") << 2 << 2 << "<backspace>" << hex("6120") << 1 << 2;
        // Two Backspaces in a row are undone as one step, which restores bytes 2 to 5 together and
        // selected.
        QTest::newRow("Backspace twice, one step")
            << hex("6162638abf") << 5 << 5 << "<backspace><backspace>" << hex("6162") << 2 << 5;
        QTest::newRow("Delete of a selection")
            << kanji << 0 << 3 << "<delete>" << hex("62") << 0 << 3;
        // Ctrl+Backspace removes "def", back to the word's start at 4, and leaves the blank.
        QTest::newRow("Ctrl+Backspace takes the word before")
            << QByteArray("abc def") << 7 << 7 << "<ctrl-backspace>" << QByteArray("abc ") << 4
            << 7;
    }
    void editsAndTheirUndo() {
        QFETCH(QByteArray, text);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        QFETCH(QString, keys);
        QFETCH(QByteArray, edited);
        QFETCH(int, undoneFrom);
        QFETCH(int, undoneTo);
        Shown shown(text);
        // The spy only has to see the signal at least once; the number of emissions is not
        // checked.
        QSignalSpy edits(&shown.view, &ByteView::edited);
        shown.view.select(std::size_t(anchor), std::size_t(caret));
        // Names in angle brackets stand for special keys; built once, as the table is static. No
        // name begins with another, so the first match is the only one.
        static const QList<std::pair<QString, QKeyCombination>> named = {
            {"<enter>", Qt::Key_Return},
            {"<shift-enter>", QKeyCombination(Qt::ShiftModifier, Qt::Key_Return)},
            {"<tab>", Qt::Key_Tab},
            {"<backspace>", Qt::Key_Backspace},
            {"<ctrl-backspace>", QKeyCombination(Qt::ControlModifier, Qt::Key_Backspace)},
            {"<delete>", Qt::Key_Delete},
        };
        QString rest = keys;
        while (!rest.isEmpty()) {
            const auto key = std::find_if(named.begin(), named.end(), [&](const auto& entry) {
                return rest.startsWith(entry.first);
            });
            if (key != named.end()) {
                // A matched name is sent as its key and modifiers, and its text is then dropped
                // from what is left to send.
                QTest::keyClick(&shown.view, key->second.key(), key->second.keyboardModifiers());
                rest.remove(0, key->first.size());
            } else {
                // Typed as a keyboard layout or an input method's direct mode gives it.
                QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, rest.left(1));
                QApplication::sendEvent(&shown.view, &typed);
                rest.remove(0, 1);
            }
        }
        QCOMPARE(textOf(shown.view), edited);
        QVERIFY(!edits.isEmpty());
        // Ctrl+Z must undo the whole row's edit, even a row with several keys, in one step.
        QTest::keyClick(&shown.view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textOf(shown.view), text);
        QCOMPARE(int(shown.view.anchor()), undoneFrom);
        QCOMPARE(int(shown.view.caret()), undoneTo);
    }

    // Undo goes back step by step through edits of every kind.
    void undoIsManyLevels() {
        // Four separate edits: typing "ab", Return, typing "cd", and deleting the first two bytes.
        // The steps array expects one undo per edit, newest first.
        Shown shown(QByteArray("start"));
        shown.view.select(5, 5);
        QTest::keyClicks(&shown.view, "ab");
        QTest::keyClick(&shown.view, Qt::Key_Return);
        QTest::keyClicks(&shown.view, "cd");
        shown.view.select(0, 2);
        shown.view.deleteSelection();
        QCOMPARE(textOf(shown.view), QByteArray("artab\r\ncd"));
        const QByteArray steps[] = {"startab\r\ncd", "startab\r\n", "startab", "start"};
        for (const QByteArray& step : steps) {
            shown.view.undo();
            QCOMPARE(textOf(shown.view), step);
        }
        // After exactly four undos there is nothing left, so the initial document is not itself an
        // undo step.
        QVERIFY(!shown.view.document().canUndo());
    }

    // Keys with nothing to act on change nothing and leave nothing to undo.
    void editsWithNothingToActOnAreNone() {
        // Backspace at the start, Delete at the end, and deleteSelection and cut with no selection
        // each find nothing to act on. None of them may signal an edit or leave an undo step.
        Shown shown(QByteArray("ab"));
        QSignalSpy edits(&shown.view, &ByteView::edited);
        shown.view.select(0, 0);
        QTest::keyClick(&shown.view, Qt::Key_Backspace);
        shown.view.select(2, 2);
        QTest::keyClick(&shown.view, Qt::Key_Delete);
        shown.view.deleteSelection();
        shown.view.cut();
        QCOMPARE(textOf(shown.view), QByteArray("ab"));
        QVERIFY(edits.isEmpty());
        QVERIFY(!shown.view.document().canUndo());
    }

    // Typing, Delete, paste and cut all leave the bytes unchanged, while Left still collapses the
    // 0 to 4 selection to 0. Input methods are told the view takes no text.
    void readOnlyTakesNoEdits() {
        Shown shown(QByteArray("text"));
        shown.view.setReadOnly(true);
        shown.view.select(0, 4);
        QTest::keyClicks(&shown.view, "x");
        QTest::keyClick(&shown.view, Qt::Key_Delete);
        shown.view.paste();
        shown.view.cut();
        QCOMPARE(textOf(shown.view), QByteArray("text"));
        QTest::keyClick(&shown.view, Qt::Key_Left);
        QCOMPARE(int(shown.view.caret()), 0);
        QCOMPARE(shown.view.inputMethodQuery(Qt::ImEnabled).toBool(), false);
    }

    // An input method's composition shows at the caret without entering the text; what it
    // commits goes in as Windows encodes it.
    void inputMethodComposesAndCommits() {
        // The composition's Cursor attribute places the caret after its first two characters; the
        // length of 1 makes it visible.
        Shown shown(QByteArray("ab"));
        shown.view.select(1, 1);
        QInputMethodEvent preedit(QStringLiteral("にほんご"),
                                  {{QInputMethodEvent::Cursor, 2, 1, {}}});
        // Measured before the composition starts, with the caret at offset 1, so the difference is
        // the composed text's width alone.
        const double before = caretX(shown.view);
        QApplication::sendEvent(&shown.view, &preedit);
        QCOMPARE(textOf(shown.view), QByteArray("ab"));
        // The caret stands inside the composition, after its first two characters.
        const double composed = QFontMetricsF(shown.view.font()).horizontalAdvance("にほ");
        // A pixel of tolerance allows for truncating the caret rectangle to whole pixels.
        QVERIFY2(std::abs(caretX(shown.view) - before - composed) <= 1,
                 qPrintable(QString::number(caretX(shown.view) - before)));

        // A commit with no composition text ends the composition and inserts the committed text at
        // the caret.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("日本語"));
        QApplication::sendEvent(&shown.view, &commit);
        QCOMPARE(textOf(shown.view), hex("6193fa967b8cea62"));
        // The committed text is inserted at offset 1, and the caret ends at 7, after its six bytes
        // for three characters.
        QCOMPARE(int(shown.view.caret()), 7);
        shown.view.undo();
        QCOMPARE(textOf(shown.view), QByteArray("ab"));
    }

    void inputMethodReplacesAroundTheCaret() {
        // The caret at 4 stands just after the two-byte character.
        Shown shown(hex("61628abf63")); // ab漢c
        shown.view.select(4, 4);
        QInputMethodEvent event;
        // The replacement start of -1 and length of 1 count characters relative to the caret, not
        // bytes, so both bytes of the character before it are replaced.
        event.setCommitString(QStringLiteral("字"), -1, 1); // replaces 漢
        QApplication::sendEvent(&shown.view, &event);
        QCOMPARE(textOf(shown.view), hex("61628e9a63"));
    }

    // Positions reported to input methods are in characters within the surrounding text, not byte
    // offsets.
    void inputMethodQueries_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("surrounding");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("anchorPosition");
        // Only the caret's own line is offered as surrounding text; the lines before and after are
        // left out.
        QTest::newRow("the caret's line only")
            << hex("6c310d0a61628abf630d0a6c33") << 7 << 7 << QStringLiteral("ab漢c") << 3 << 3;
        QTest::newRow("a selection in the line")
            << hex("61628abf63") << 1 << 4 << QStringLiteral("ab漢c") << 3 << 1;
        // An anchor on the line before is reported as 0, the start of the caret's line, since the
        // surrounding text holds only that line.
        QTest::newRow("a selection from the line before")
            << hex("6c310d0a616263") << 0 << 5 << QStringLiteral("abc") << 1 << 0;
        // A duplicate pair is offered as its plain character, one per pair: four bytes, two
        // characters, cursor at 2.
        QTest::newRow("duplicates without marks")
            << hex("fa4aeee0") << 4 << 4 << QStringLiteral("Ⅰ髙") << 2 << 2;
        // On a 5000-byte line, 1024 characters around the caret are offered, with the caret 512
        // characters in.
        QTest::newRow("long line, around the caret")
            << QByteArray(5000, 'x') << 2500 << 2500 << QString(1024, u'x') << 512 << 512;
    }
    void inputMethodQueries() {
        QFETCH(QByteArray, text);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        QFETCH(QString, surrounding);
        QFETCH(int, cursor);
        QFETCH(int, anchorPosition);
        Shown shown(text);
        shown.view.select(std::size_t(anchor), std::size_t(caret));
        QCOMPARE(shown.view.inputMethodQuery(Qt::ImSurroundingText).toString(), surrounding);
        QCOMPARE(shown.view.inputMethodQuery(Qt::ImCursorPosition).toInt(), cursor);
        QCOMPARE(shown.view.inputMethodQuery(Qt::ImAnchorPosition).toInt(), anchorPosition);
        QCOMPARE(shown.view.inputMethodQuery(Qt::ImEnabled).toBool(), true);
        QVERIFY(shown.view.testAttribute(Qt::WA_InputMethodEnabled));
        const QRect rect = shown.view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QVERIFY(rect.height() > 0);
        // The caret rectangle must have height and start inside the view, so an input method's
        // window can be placed by it.
        QVERIFY(shown.view.rect().contains(rect.topLeft()));
    }

    // Other programs get plain text without marks or private-use characters; the program
    // itself gets the bytes back exactly.
    void clipboardOffersTextAndBytes_data() {
        // Each row gives bytes and the plain text other programs should read from the clipboard:
        // bytes with no character become U+FFFD, and every kind of break becomes LF.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("duplicate pairs") << hex("fa4aeee0fbfc87") << QStringLiteral("Ⅰ髙髙\uFFFD");
        QTest::newRow("zero byte and lone lead byte")
            << hex("6100620d0a8320") << QStringLiteral("a\uFFFDb\n\uFFFD ");
        QTest::newRow("unassigned pair") << hex("86a0") << QStringLiteral("\uFFFD\uFFFD");
        QTest::newRow("line breaks of every kind")
            << hex("610d0a620d630a64") << QStringLiteral("a\nb\nc\nd");
        QTest::newRow("user-defined characters") << hex("f040") << QStringLiteral("\uE000");
    }
    void clipboardOffersTextAndBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // The bytes are wrapped in "<" and ">" so the selection, from 1 to size + 1, covers
        // exactly them, and a copy that spilled over would show.
        Shown shown(QByteArray("<") + bytes + ">");
        shown.view.select(1, std::size_t(bytes.size()) + 1);
        shown.view.copy();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data != nullptr);
        QVERIFY(data->hasText());
        QCOMPARE(data->text(), text);
        // The view's own format carries the selected bytes exactly, whatever the text form lost.
        QCOMPARE(data->data(ByteMimeData::BytesType), bytes);

        shown.view.select(0, 0);
        // Pasting at 0 must use the exact bytes, not the lossy text, so the result is the bytes
        // followed by the whole original.
        shown.view.paste();
        QCOMPARE(textOf(shown.view), bytes + "<" + bytes + ">");
    }

    void pastedTextIsEncodedWithCrLfBreaks() {
        Shown shown(QByteArray("[]"));
        // Only plain text is offered here, so paste must encode it itself; the clipboard takes
        // ownership of the new data.
        auto* data = new QMimeData;
        data->setText(QStringLiteral("日本語\nx\r\ny\u2160"));
        QGuiApplication::clipboard()->setMimeData(data);
        shown.view.select(1, 1);
        shown.view.paste();
        // Both the LF and the CR LF in the pasted text come out as CR LF, 0d0a, in the document.
        QCOMPARE(textOf(shown.view), hex("5b93fa967b8cea0d0a780d0a7987545d"));
    }

    void cutCopiesAndRemoves() {
        Shown shown(hex("618abf62"));
        shown.view.select(1, 3);
        // Ctrl+X removes the two bytes of the character and puts them in the view's own clipboard
        // format.
        QTest::keyClick(&shown.view, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(textOf(shown.view), QByteArray("ab"));
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(ByteMimeData::BytesType),
                 hex("8abf"));
        QTest::keyClick(&shown.view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(textOf(shown.view), hex("618abf62"));
        // Undo takes the paste back, then puts back what the cut took, selected.
        QTest::keyClick(&shown.view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textOf(shown.view), QByteArray("ab"));
        QTest::keyClick(&shown.view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(textOf(shown.view), hex("618abf62"));
        QCOMPARE(int(shown.view.anchor()), 1);
        QCOMPARE(int(shown.view.caret()), 3);
    }

    // A run's answer shows whole lines as they arrive, the view following the end while the
    // user leaves it there, then exactly the whole answer from its beginning.
    void streamShowsWholeLines() {
        // Streaming needs no visible window; the document is checked through textOf after each
        // arrival.
        ByteView shown;
        auto store = std::make_shared<TextStore>();
        shown.startStream();
        // Each arrival appends raw bytes and streams to the store's full size, then returns what
        // the view shows at that moment.
        const auto arrive = [&](const char* bytes) {
            store->append(bytes);
            shown.streamTo(store, store->size());
            return textOf(shown);
        };
        // The unfinished "tw" is held back; only lines ending in a break are shown.
        QCOMPARE(arrive("one\r\ntw"), QByteArray("one\r\n"));
        // A CR alone ends the line, so "two" and its CR show before any LF arrives.
        QCOMPARE(arrive("o\r"), QByteArray("one\r\ntwo\r"));
        // The LF that follows the CR joins it, and "three", having no break yet, is held back. Two
        // breaks make three lines, the last one empty.
        QCOMPARE(arrive("\nthree"), QByteArray("one\r\ntwo\r\n"));
        QCOMPARE(shown.document().lineCount(), std::size_t(3));
        // Ending the stream shows the whole answer, including the unterminated last line, and
        // leaves no undo history.
        shown.endStream(store);
        QCOMPARE(textOf(shown), QByteArray("one\r\ntwo\r\nthree"));
        QVERIFY(!shown.document().canUndo());
    }

    // 2000 lines in a 200-pixel view, each streamed as it arrives.
    void streamFollowsTheEnd() {
        ByteView shown;
        shown.resize(300, 200);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        auto store = std::make_shared<TextStore>();
        shown.startStream();
        for (int i = 0; i < 2000; ++i) {
            store->append("line " + std::to_string(i) + "\r\n");
            shown.streamTo(store, store->size());
        }
        QScrollBar* bar = shown.verticalScrollBar();
        // The bar's range grows only after layout, so this polls until it covers nearly all the
        // lines. The bar must then sit at its maximum, following the end.
        QTRY_VERIFY(bar->maximum() > 1900);
        QCOMPARE(bar->value(), bar->maximum());

        // Scrolling away from the end tells the view the user has left it, so later arrivals must
        // not pull the bar back.
        bar->setValue(10);
        store->append("more\r\n");
        shown.streamTo(store, store->size());
        // Waits until the new line is in the bar's range, counted as maximum plus page step equal
        // to the line count, then checks for 150 ms that the value stays at 10.
        QTRY_COMPARE(std::size_t(bar->maximum() + bar->pageStep()), shown.document().lineCount());
        QTest::qWait(150);
        QCOMPARE(bar->value(), 10);

        store->append("last");
        // Ending the stream returns to the beginning, with the bar and the caret both at 0, and
        // the document holds the whole store.
        shown.endStream(store);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(shown.caret(), std::size_t(0));
        QCOMPARE(shown.document().size(), store->size());
    }

    // Text typed while the answer streams in stays shown, but the next streamed line is not added
    // on top of it. Ending the stream replaces everything with the store's exact bytes.
    void streamEditedMeanwhileEndsExact() {
        ByteView shown;
        auto store = std::make_shared<TextStore>();
        shown.startStream();
        store->append("one\r\n");
        shown.streamTo(store, store->size());
        shown.select(0, 0);
        QTest::keyClicks(&shown, "typed ");
        store->append("two\r\n");
        shown.streamTo(store, store->size());
        QCOMPARE(textOf(shown), QByteArray("typed one\r\n"));
        shown.endStream(store);
        QCOMPARE(textOf(shown), QByteArray("one\r\ntwo\r\n"));
        QCOMPARE(shown.caret(), std::size_t(0));
    }

    // The font's size, underline and colours reach the painting; a selection shows in the
    // highlight colour.
    void paintsWithFontAndPalette() {
        Shown shown(hex("8abf8e9a20412042206100628320fa4a0d0a090d0a6c617374"));
        QPalette palette = shown.view.palette();
        // Three colours that differ from each other and from the defaults, so each one can be told
        // apart in the grabbed image.
        palette.setColor(QPalette::Base, QColor(0, 0, 80));
        palette.setColor(QPalette::Text, QColor(255, 255, 0));
        palette.setColor(QPalette::Highlight, QColor(0, 160, 0));
        shown.view.setPalette(palette);
        QFont font = fonts::fixedPitchFont();
        // A 20-pixel font, underlined, checks that size and decoration reach the painting, not
        // only the measuring.
        font.setPixelSize(20);
        font.setUnderline(true);
        shown.view.setFont(font);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        // The selection covers bytes 4 to 8 on the first line, where the colours are scanned.
        shown.view.select(4, 8);
        const QImage image = shown.view.viewport()->grab().toImage();
        // When the environment names a directory, the grabbed image is saved there to be looked
        // at; the test does not depend on it.
        if (const QByteArray dir = qgetenv("VOSTRELLINE_SHOTS"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) + "/byte_view.png");
        // The pixel in the bottom-right corner is away from any text, so it must be the base
        // colour.
        QCOMPARE(image.pixelColor(image.width() - 2, image.height() - 2), QColor(0, 0, 80));
        const QRect caret = shown.view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The caret's height gives the line height, at least the font's 20 pixels.
        const int lineHeight = caret.height();
        QVERIFY(lineHeight >= 20);
        bool highlighted = false;
        bool yellow = false;
        // Scans the first line's band, 4 pixels down, for exact matches. Only solid highlight and
        // text pixels count, not blended glyph edges.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < lineHeight; ++y) {
                highlighted = highlighted || image.pixelColor(x, y + 4) == QColor(0, 160, 0);
                yellow = yellow || image.pixelColor(x, y + 4) == QColor(255, 255, 0);
            }
        }
        QVERIFY(highlighted);
        QVERIFY(yellow);
    }

    void fontChangeMovesTheCaret() {
        Shown shown(QByteArray("abcdef"));
        shown.view.select(6, 6);
        const double small = caretX(shown.view);
        QFont font = shown.view.font();
        // Doubling the pixel size must move the caret after six characters more than 10 pixels to
        // the right, so the view measures again after a font change.
        font.setPixelSize(font.pixelSize() * 2);
        shown.view.setFont(font);
        QVERIFY(caretX(shown.view) > small + 10);
    }
};

// Builds the application the widgets need, then runs each private slot in turn; the moc include
// supplies the meta-object for a class declared in this file.
QTEST_MAIN(ByteViewTest)
#include "byte_view_test.moc"
