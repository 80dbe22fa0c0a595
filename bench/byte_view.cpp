// SPDX-License-Identifier: MIT
// Figures of the byte-native result view: how fast a long line is measured, and what painting
// a screenful and the commands on a large text cost, for texts of several shapes.

#include "window/ByteDocument.h"
#include "window/TextStore.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/Fonts.h"
#include "window/toolkit/LineColumns.h"
#include "window/toolkit/UnitWidths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

// Repeats `piece` into a block of at least 65,536 bytes, then appends whole blocks until the store
// holds exactly `bytes`, so only the last append is cut short. For example, an 8-byte piece gives
// a block of 8,192 copies, and 100,000,000 bytes then take 1,525 full blocks plus a 57,600-byte
// tail.
std::shared_ptr<TextStore> repeated(const std::string& piece, std::size_t bytes) {
    auto store = std::make_shared<TextStore>();
    std::string block;
    while (block.size() < 65536)
        block += piece;
    while (store->size() < bytes)
        store->append(
            std::string_view(block).substr(0, std::min(block.size(), bytes - store->size())));
    return store;
}

// Wall time of one call of `action`, in milliseconds, converted from the timer's nanoseconds.
double millisecondsOf(const std::function<void()>& action) {
    QElapsedTimer clock;
    clock.start();
    action();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void measuring(const char* name, const std::shared_ptr<TextStore>& store) {
    ByteDocument document;
    document.reset(store, store->size());
    UnitWidths widths;
    widths.setFont(fonts::fixedPitchFont());
    LineColumns columns(document, widths);
    const LineColumns::Line line{0, document.lineEnd(0)};
    LineColumns::Budget budget{SIZE_MAX};
    double width = 0;
    // The first query asks for the x of the line's end, so the whole line is walked once. The
    // second uses a fresh budget, asks for a place just past the middle, and is printed as the
    // cost of a lookup after that.
    const double ms = millisecondsOf([&] { width = *columns.x(line, line.end, budget); });
    LineColumns::Budget again{SIZE_MAX};
    const double known = millisecondsOf([&] { columns.x(line, line.end / 2 + 1, again); });
    // Bytes over seconds: 100,000,000 bytes measured in 250 ms print as 400.0 MB/s.
    std::printf("%-28s %7.1f MB/s  width %.0f px  then a place in it %.3f ms\n", name,
                static_cast<double>(line.end) / 1e6 / (ms / 1e3), width, known);
}

void commands(const char* name, const std::shared_ptr<TextStore>& store) {
    ByteView shown;
    shown.setFont(fonts::fixedPitchFont());
    shown.resize(800, 600);
    // The view is sized, shown and focused before any figure is taken, so painting and key
    // handling happen as in a real window.
    shown.show();
    (void)QTest::qWaitForWindowExposed(&shown);
    shown.setFocus();
    // Each command is timed together with a forced, synchronous repaint of the viewport, so the
    // figure includes painting the new screen. For one second after that, the event loop turns in
    // slices of up to 5 ms, and the longest turn shows work the command left for later.
    const auto timed = [&](const char* command, const std::function<void()>& action) {
        const double ms = millisecondsOf([&] {
            action();
            shown.viewport()->repaint();
        });
        QElapsedTimer settle;
        settle.start();
        double longest = 0;
        while (settle.elapsed() < 1000)
            longest = std::max(longest, millisecondsOf([] {
                                   QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                               }));
        std::printf("  %-24s %8.2f ms, then turns of at most %6.2f ms\n", command, ms, longest);
    };
    std::printf("%s (%zu bytes, %zu lines)\n", name, store->size(), store->lineCount());
    // The document is built and moved into the view inside the timing, so "show" covers handing
    // over the whole store and the first paint.
    timed("show", [&] {
        ByteDocument document;
        document.reset(store, store->size());
        shown.setDocument(std::move(document));
    });
    // The commands share one view, and each starts where the last one left it: the typed z lands
    // at the end of the text, and undo takes it back before the caret goes home.
    timed("Ctrl+End", [&] { QTest::keyClick(&shown, Qt::Key_End, Qt::ControlModifier); });
    timed("type", [&] { QTest::keyClicks(&shown, "z"); });
    timed("undo", [&] { QTest::keyClick(&shown, Qt::Key_Z, Qt::ControlModifier); });
    timed("Ctrl+Home", [&] { QTest::keyClick(&shown, Qt::Key_Home, Qt::ControlModifier); });
    timed("page down", [&] { QTest::keyClick(&shown, Qt::Key_PageDown); });
    // Sets the horizontal scroll bar straight to its maximum instead of stepping there.
    timed("scroll right",
          [&] { shown.horizontalScrollBar()->setValue(shown.horizontalScrollBar()->maximum()); });
    timed("select all", [&] { QTest::keyClick(&shown, Qt::Key_A, Qt::ControlModifier); });
    timed("copy", [&] { QTest::keyClick(&shown, Qt::Key_C, Qt::ControlModifier); });
    // Grows the pixel size by 4, for example from 13 px to 17 px.
    timed("font change", [&] {
        QFont font = shown.font();
        font.setPixelSize(font.pixelSize() + 4);
        shown.setFont(font);
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    fonts::installSubstitutes();
    // An argument picks the figures whose name holds it.
    const std::string only = argc > 1 ? argv[1] : "";
    // Matching is a plain, case-sensitive substring search. The argument "line" picks 10 M short
    // lines, one 100 MB line and 100 MB of 5 KB lines, while "kanji" picks only the kanji
    // measurement.
    const auto wanted = [&](const char* name) {
        return std::string(name).find(only) != std::string::npos;
    };
    const auto measure = [&](const char* name, const std::string& piece) {
        if (wanted(name))
            measuring(name, repeated(piece, 100'000'000));
    };
    const auto command = [&](const char* name, const std::string& piece, std::size_t bytes) {
        if (wanted(name))
            commands(name, repeated(piece, bytes));
    };
    measure("measure 100 MB of ASCII", "abcdefgh");
    measure("measure 100 MB of kanji", "\x8a\xbf");
    measure("measure 100 MB with tabs", "ab\tcdef");
    // 6-byte lines in 60,000,000 bytes make exactly 10,000,000 lines.
    command("10 M short lines", "line\r\n", 60'000'000);
    // A 4-byte piece with no CR or LF, repeated 25,000,000 times.
    command("one 100 MB line",
            "a\x8a\xbf"
            "b",
            100'000'000);
    // 5,002-byte lines: 19,992 whole ones and a 16-byte tail in 100,000,000 bytes.
    command("100 MB of 5 KB lines", std::string(5000, 'x') + "\r\n", 100'000'000);
    return 0;
}
