// SPDX-License-Identifier: MIT
// The result view never holds the window, whatever the size and shape of its text: painting,
// going to the end, selecting all, copying, typing and undoing at the end of ten million lines
// or of one line of a hundred megabytes. Timed, so run alone.

#include "support/HoldLimit.h"
#include "support/HoldWatch.h"
#include "window/ByteDocument.h"
#include "window/TextStore.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/Fonts.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QScrollBar>
#include <QtTest>

#include <memory>
#include <string>

namespace {

std::shared_ptr<TextStore> repeated(const std::string& piece, std::size_t times) {
    auto store = std::make_shared<TextStore>();
    std::string block;
    for (std::size_t i = 0; i < 65536 / piece.size(); ++i)
        block += piece;
    const std::size_t perBlock = 65536 / piece.size();
    for (std::size_t done = 0; done < times; done += perBlock)
        store->append(
            std::string_view(block).substr(0, std::min(perBlock, times - done) * piece.size()));
    return store;
}

} // namespace

Q_DECLARE_METATYPE(std::shared_ptr<TextStore>)

class ByteViewHoldTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fonts::installSubstitutes(); }

    void nothingHoldsTheWindow_data() {
        QTest::addColumn<std::shared_ptr<TextStore>>("store");
        QTest::newRow("ten million lines") << repeated("line\r\n", 10'000'000);
        QTest::newRow("one line of 100 MB") << repeated("a\x8a\xbf"
                                                        "b",
                                                        25'000'000);
    }
    void nothingHoldsTheWindow() {
        QFETCH(std::shared_ptr<TextStore>, store);
#if defined(__SANITIZE_THREAD__)
        // The view measures a long line a few megabytes a turn; unoptimised and under the race
        // checker one such turn alone takes half a second, which says nothing of the program.
        if (store->lineCount() == 1)
            QSKIP("a long line's measuring turns are timed in the optimised build only");
#endif
        ByteView shown;
        shown.setFont(fonts::fixedPitchFont());
        shown.resize(600, 400);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        shown.setFocus();

        // An action and whatever it leaves for the event loop (measuring on, scrolling,
        // painting): each moment within the hold limit.
        QStringList holds;
        const auto step = [&](const char* name, const std::function<void()>& action) {
            HoldWatch watch;
            QElapsedTimer clock;
            clock.start();
            action();
            shown.viewport()->repaint();
            const qint64 took = clock.elapsed();
            QTest::qWait(1000);
            if (std::max(took, watch.longestMs()) > HoldLimitMs)
                holds << QStringLiteral("%1: %2 ms, then %3 ms")
                             .arg(name)
                             .arg(took)
                             .arg(watch.longestMs());
        };

        step("show", [&] {
            ByteDocument document;
            document.reset(store, store->size());
            shown.setDocument(std::move(document));
        });
        step("Ctrl+End", [&] { QTest::keyClick(&shown, Qt::Key_End, Qt::ControlModifier); });
        QCOMPARE(shown.caret(), store->size());
        QScrollBar* horizontal = shown.horizontalScrollBar();
        QScrollBar* vertical = shown.verticalScrollBar();
        // The end shows: the last line, and the far right of a long one. A line not measured
        // yet is measured a slice a turn; slower builds take longer.
        HoldWatch measuring;
        QTRY_COMPARE_WITH_TIMEOUT(horizontal->value(), horizontal->maximum(), 60'000);
        QCOMPARE(vertical->value(), vertical->maximum());
        if (measuring.longestMs() > HoldLimitMs)
            holds << QStringLiteral("measuring to the end: %1 ms").arg(measuring.longestMs());
        step("type at the end", [&] { QTest::keyClicks(&shown, "z"); });
        QCOMPARE(shown.document().size(), store->size() + 1);
        step("undo", [&] { QTest::keyClick(&shown, Qt::Key_Z, Qt::ControlModifier); });
        QCOMPARE(shown.document().size(), store->size());
        step("Ctrl+Home", [&] { QTest::keyClick(&shown, Qt::Key_Home, Qt::ControlModifier); });
        step("scroll to the far right", [&] { horizontal->setValue(horizontal->maximum()); });
        step("scroll to the middle", [&] {
            horizontal->setValue(horizontal->maximum() / 2);
            vertical->setValue(vertical->maximum() / 2);
        });
        step("select all", [&] { QTest::keyClick(&shown, Qt::Key_A, Qt::ControlModifier); });
        QCOMPARE(shown.anchor(), std::size_t(0));
        QCOMPARE(shown.caret(), store->size());
        step("copy", [&] { QTest::keyClick(&shown, Qt::Key_C, Qt::ControlModifier); });
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasText());
        step("type over everything", [&] { QTest::keyClicks(&shown, "z"); });
        QCOMPARE(shown.document().size(), std::size_t(1));
        step("undo it", [&] { QTest::keyClick(&shown, Qt::Key_Z, Qt::ControlModifier); });
        QCOMPARE(shown.document().size(), store->size());
        step("clear", [&] { shown.clear(); });
        QVERIFY2(holds.isEmpty(), qPrintable(holds.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(ByteViewHoldTest)
#include "byte_view_hold_test.moc"
