// The plain-text view's byte-text operations: line breaks in and out, and lines appended while
// an answer arrives, which reach the view in batches.

#include "support/ByteConversions.h"
#include "window/toolkit/Toolkit.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string_view> views(const std::vector<std::string>& lines) {
    return {lines.begin(), lines.end()};
}

} // namespace

class ViewTextTest : public QObject {
    Q_OBJECT

private slots:
    void lineBreaksComeBackAsCrLf_data() {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
        QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
        QTest::newRow("lone LF") << QByteArray("a\nb") << QByteArray("a\r\nb");
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb");
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
        QTest::newRow("break at the end") << QByteArray("a\r\n") << QByteArray("a\r\n");
        QTest::newRow("lone CR at the end") << QByteArray("a\r") << QByteArray("a\r\n");
        QTest::newRow("only breaks")
            << QByteArray("\r\n\r\n\n\r") << QByteArray("\r\n\r\n\r\n\r\n");
        // Second bytes that look like "\" or "|" and a zero byte are text like any other.
        QTest::newRow("CP932 and zero") << QByteArray("\x83\x5C\x83\x7C\r\nx\0y\r", 10)
                                        << QByteArray("\x83\x5C\x83\x7C\r\nx\0y\r\n", 11);
    }

    void lineBreaksComeBackAsCrLf() {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QPlainTextEdit view;
        toolkit::setViewText(&view, std::string_view(in.constData(), in.size()));
        QCOMPARE(bytesOf(toolkit::viewText(&view)), out);
    }

    // A text of many megabytes with every kind of break, as a large answer brings.
    void largeTextKeepsEveryLine() {
        std::string in;
        std::string out;
        const char* const breaks[] = {"\r\n", "\r", "\n"};
        for (int i = 0; in.size() < 8 * 1024 * 1024; ++i) {
            const std::string line = "line " + std::to_string(i) + " \x93\xfa\x96\x7b\x8c\xea";
            in += line + breaks[i % 3];
            out += line + "\r\n";
        }
        QPlainTextEdit view;
        toolkit::setViewText(&view, in);
        QCOMPARE(view.document()->blockCount(),
                 static_cast<int>(std::count(out.begin(), out.end(), '\n')) + 1);
        QVERIFY(toolkit::viewText(&view) == out);
    }

    // Reading the view sees every line appended before, whether shown yet or not.
    void appendedLinesAreReadAtOnce() {
        QPlainTextEdit view;
        toolkit::setViewText(&view, "head");
        const std::vector<std::string> first{"one", "", "two"};
        const std::vector<std::string> second{"\x83\x5C"};
        toolkit::appendLines(&view, views(first));
        toolkit::appendLines(&view, views(second));
        toolkit::appendLines(&view, {});
        QCOMPARE(bytesOf(toolkit::viewText(&view)),
                 QByteArray("head\r\none\r\n\r\ntwo\r\n\x83\x5C"));
    }

    // Without a read, they reach the view by themselves soon after.
    void appendedLinesShowWithoutARead() {
        QPlainTextEdit view;
        view.show();
        const std::vector<std::string> lines{"first", "second"};
        toolkit::appendLines(&view, views(lines));
        QTRY_COMPARE_WITH_TIMEOUT(view.toPlainText(), QStringLiteral("first\nsecond"), 1000);
        QVERIFY(view.updatesEnabled());
    }

    // Replacing the whole text drops lines that had not reached the view yet.
    void replacingDropsWaitingLines() {
        QPlainTextEdit view;
        const std::vector<std::string> lines{"stale"};
        toolkit::appendLines(&view, views(lines));
        toolkit::setViewText(&view, "final");
        QTest::qWait(150);
        QCOMPARE(bytesOf(toolkit::viewText(&view)), QByteArray("final"));
        QVERIFY(view.updatesEnabled());
    }

    // Many chunks' worth of lines, more than one batch holds, arrive whole and in order; the
    // view repaints again afterwards and follows the end it was showing.
    void manyBatchesInOrderAndFollowingTheEnd() {
        QPlainTextEdit view;
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        std::string expected;
        for (int chunk = 0; chunk < 400; ++chunk) {
            std::vector<std::string> lines;
            for (int i = 0; i < 40; ++i) {
                lines.push_back("chunk " + std::to_string(chunk) + " line " + std::to_string(i) +
                                std::string(40, 'x'));
                expected += (expected.empty() ? "" : "\r\n") + lines.back();
            }
            toolkit::appendLines(&view, views(lines));
        }
        QTRY_VERIFY_WITH_TIMEOUT(view.updatesEnabled(), 1000);
        QTRY_COMPARE(view.document()->blockCount(), 400 * 40);
        QVERIFY(toolkit::viewText(&view) == expected);
        QScrollBar* bar = view.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // A view scrolled away from its end stays where the user put it.
    void scrolledUpViewStays() {
        QPlainTextEdit view;
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        toolkit::setViewText(&view, text);
        view.verticalScrollBar()->setValue(10);
        const std::vector<std::string> lines{"more", "lines"};
        toolkit::appendLines(&view, views(lines));
        (void)toolkit::viewText(&view);
        QCOMPARE(view.verticalScrollBar()->value(), 10);
    }

    // The preview is replaced when the run ends; it is not a step to undo.
    void appendingLeavesNothingToUndo() {
        QPlainTextEdit view;
        const std::vector<std::string> lines{"one", "two"};
        toolkit::appendLines(&view, views(lines));
        (void)toolkit::viewText(&view);
        QVERIFY(!view.document()->isUndoAvailable());
        QVERIFY(view.document()->isUndoRedoEnabled());
    }
};

QTEST_MAIN(ViewTextTest)
#include "view_text_test.moc"
