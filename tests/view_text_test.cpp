// SPDX-License-Identifier: MIT
// Byte text into the plain-text view and back: line breaks in and out, text that arrives in
// pieces, and texts of very many lines put in without holding the window.

#include "support/ByteConversions.h"
#include "support/HoldLimit.h"
#include "support/ModalDriver.h"
#include "support/RunHarness.h"
#include "support/ScriptedServer.h"
#include "transfer/SharedTransfer.h"
#include "window/Form1.h"
#include "window/toolkit/ResultView.h"
#include "window/toolkit/Toolkit.h"
#include "window/toolkit/ViewFill.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace {

QByteArray viewBytes(const QPlainTextEdit& view) {
    return bytesOf(toolkit::viewText(&view));
}

// Watches the event loop from inside it: the longest time between two of its ticks is the
// longest the loop was held.
class HoldWatch {
public:
    HoldWatch() {
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(2);
        QObject::connect(&ticker_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
        sinceTick_.start();
        ticker_.start();
    }
    qint64 longestMs() const { return std::max(longest_, sinceTick_.elapsed()); }

private:
    QTimer ticker_;
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
};

qsizetype longestBlock(const QPlainTextEdit& view) {
    qsizetype longest = 0;
    for (QTextBlock block = view.document()->firstBlock(); block.isValid(); block = block.next())
        longest = std::max<qsizetype>(longest, block.length() - 1);
    return longest;
}

bool isVariationSelector(QChar c) {
    return c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F;
}

// A line the view holds as three blocks, each character different from its neighbours.
QByteArray longLine() {
    QByteArray line;
    for (int i = 0; i < 3 * int(ViewFill::LineChars); ++i)
        line += char('a' + i % 26);
    return line;
}

bool waitForFill(const ViewFill& fill, int timeoutMs = 60'000) {
    return QTest::qWaitFor([&] { return !fill.filling(); }, timeoutMs);
}

// Texts of about `size` bytes whose cost to the view lies in their number of lines.
QByteArray manyLines(const QByteArray& line, qsizetype size) {
    QByteArray text;
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    return text;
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
        QPlainTextEdit shown;
        ViewFill fill(&shown, nullptr);
        fill.replace(ByteText(view(in)));
        QVERIFY(!fill.filling());
        QCOMPARE(viewBytes(shown), out);
    }

    // Whatever the pieces a text arrives in, the view holds an exact beginning of it at every
    // moment and exactly the whole of it at the end: a CR and its LF, or the two bytes of a
    // character, may come in different pieces.
    void streamedTextIsExactAtEverySeam_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n\r\nc\r\n");
        QTest::newRow("lone CRs") << QByteArray("\r\r\rx\r");
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n\n\n\r\n");
        QTest::newRow("LF CR") << QByteArray("a\n\rb\n\r");
        QTest::newRow("double-byte, second byte like \\ and |")
            << QByteArray("\x83\x5C\x83\x7C\x93\xfa\x96\x7b\r\n\x83\x5C");
        QTest::newRow("double-byte, second byte like a first")
            << QByteArray("\x81\x81\x81\x81\xe0\xe0");
        QTest::newRow("first byte before a break") << QByteArray("\x83\r\n\x83\n\x83");
        QTest::newRow("half-width kana") << QByteArray("\xc3\xbd\xc4\r\xc3");
        QTest::newRow("zero bytes") << QByteArray("x\0\0y\r\0\n\0", 8);
    }

    void streamedTextIsExactAtEverySeam() {
        QFETCH(QByteArray, text);
        const QByteArray whole = bytesOf(withCrLf(view(text)));
        for (qsizetype pieceSize : {1, 2, 3, 5}) {
            QPlainTextEdit shown;
            ViewFill fill(&shown, nullptr);
            fill.startStream();
            for (qsizetype at = 0; at < text.size(); at += pieceSize) {
                fill.append(view(text.mid(at, pieceSize)));
                fill.finish();
                const QByteArray now = viewBytes(shown);
                QVERIFY2(whole.startsWith(now),
                         qPrintable(QStringLiteral("piece size %1, after %2 bytes: %3")
                                        .arg(pieceSize)
                                        .arg(at + pieceSize)
                                        .arg(QString::fromLatin1(now.toHex(' ')))));
            }
            fill.endStream(view(text));
            QVERIFY(waitForFill(fill));
            QCOMPARE(viewBytes(shown), whole);
        }
    }

    // A line longer than a piece shows while it arrives, an exact beginning of it at every
    // moment, and never as a block longer than the view lays out cheaply.
    void longLineShowsAsItArrives() {
        QPlainTextEdit shown;
        ViewFill fill(&shown, nullptr);
        fill.startStream();
        const QByteArray line = manyLines("\x93\xfa x", 3 * ViewFill::PieceBytes);
        for (qsizetype at = 0; at < line.size(); at += 4095) {
            fill.append(view(line.mid(at, 4095)));
            fill.finish();
            QVERIFY(line.startsWith(viewBytes(shown)));
            QVERIFY(longestBlock(shown) <= ViewFill::LineChars + 1);
        }
        QVERIFY(viewBytes(shown).size() >= line.size() - qsizetype(ViewFill::PieceBytes));
        fill.append("\r\nnext");
        fill.finish();
        QVERIFY(viewBytes(shown) == line + "\r\n");
        fill.endStream(view(line + "\r\nnext"));
        QVERIFY(waitForFill(fill));
        QVERIFY(viewBytes(shown) == line + "\r\nnext");
    }

    // Long lines go into the view as several blocks, cut between characters, and every way text
    // leaves the view gives them back whole: the whole text, a selection, the clipboard.
    void longLinesComeBackWhole_data() {
        QTest::addColumn<QByteArray>("text");
        const qsizetype chars = ViewFill::LineChars;
        const auto piece = qsizetype(ViewFill::PieceBytes);
        QTest::newRow("ASCII") << QByteArray(3 * chars + 7, 'a');
        QTest::newRow("ASCII, breaks after it")
            << QByteArray(2 * chars, 'a') + "\r\nb\rc\n" + QByteArray(chars + 1, 'd') + "\r\n";
        // An odd byte first: every piece of the line is cut next to a lead byte.
        QTest::newRow("double-byte, a lead byte at each cut")
            << "x" + manyLines("\x93\xfa", 2 * piece + 1) + "\r\nz";
        QTest::newRow("double-byte like \\ and |") << manyLines("\x83\x5C\x83\x7C", 6 * chars);
        // Each of these shows as a character and its invisible mark.
        QTest::newRow("duplicate forms")
            << QByteArray(chars - 1, 'a') + manyLines("\xFA\x59\xFA\x5A", 3 * chars);
        QTest::newRow("CR LF where a piece is cut")
            << QByteArray(piece, 'a') + "\r\n" + QByteArray(piece, 'b') + "\r";
        QTest::newRow("zero bytes") << manyLines(QByteArray("a\0", 2), 3 * chars);
    }

    void longLinesComeBackWhole() {
        QFETCH(QByteArray, text);
        const QByteArray whole = bytesOf(withCrLf(view(text)));
        for (const bool streamed : {false, true}) {
            ResultView shown;
            ViewFill fill(&shown, nullptr);
            if (streamed) {
                fill.startStream();
                for (qsizetype at = 0; at < text.size(); at += 100'000) {
                    fill.append(view(text.mid(at, 100'000)));
                    fill.finish();
                }
                fill.endStream(view(text));
            } else {
                fill.replace(ByteText(view(text)));
            }
            fill.finish();
            QVERIFY(shown.document()->blockCount() > 2);
            QVERIFY(longestBlock(shown) <= ViewFill::LineChars + 1);
            for (QTextBlock block = shown.document()->firstBlock(); block.isValid();
                 block = block.next()) {
                const QString blockText = block.text();
                QVERIFY(blockText.isEmpty() || !isVariationSelector(blockText.front()));
            }
            QVERIFY(viewBytes(shown) == whole);
            shown.selectAll();
            QVERIFY(bytesOf(toolkit::selectedText(&shown)) == whole);
            QGuiApplication::clipboard()->clear();
            shown.copy();
            QVERIFY(QGuiApplication::clipboard()->text() == toolkit::viewString(view(text)));

            // A selection from inside the first block, a part of a long line, into the next.
            QTextCursor cursor(shown.document());
            cursor.setPosition(int(ViewFill::LineChars) - 3);
            cursor.setPosition(int(ViewFill::LineChars) + 5, QTextCursor::KeepAnchor);
            shown.setTextCursor(cursor);
            const QString joined = cursor.selectedText().remove(QChar::ParagraphSeparator);
            QCOMPARE(joined.size(), 7);
            QCOMPARE(bytesOf(toolkit::selectedText(&shown)), bytesOf(cp932::encode(joined)));
            shown.copy();
            QCOMPARE(QGuiApplication::clipboard()->text(), joined);
        }
    }

    // Edits made in the view while the text arrived, or another text put in meanwhile, do not
    // survive the end of the stream.
    void streamEndsExactWhateverHappenedMeanwhile_data() {
        QTest::addColumn<bool>("otherText");
        QTest::newRow("typed into the view") << false;
        QTest::newRow("another text put in") << true;
    }

    void streamEndsExactWhateverHappenedMeanwhile() {
        QFETCH(bool, otherText);
        QPlainTextEdit shown;
        ViewFill fill(&shown, nullptr);
        fill.startStream();
        fill.append("one\r\ntw");
        fill.finish();
        if (otherText)
            fill.replace("a file");
        else
            shown.insertPlainText(QStringLiteral("typed"));
        fill.append("o\r\nthree");
        fill.finish();
        if (otherText)
            QCOMPARE(viewBytes(shown), QByteArray("a file"));
        fill.endStream("one\r\ntwo\r\nthree");
        QVERIFY(waitForFill(fill));
        QCOMPARE(viewBytes(shown), QByteArray("one\r\ntwo\r\nthree"));
    }

    // Commands that read the whole text get it, even while part of it is still to go in.
    void finishPutsInEveryByteAtOnce() {
        QPlainTextEdit shown;
        ViewFill fill(&shown, nullptr);
        const QByteArray text = manyLines("line\r\n", 1024 * 1024);
        fill.replace(ByteText(view(text)));
        QVERIFY(fill.filling());
        fill.finish();
        QVERIFY(!fill.filling());
        QCOMPARE(viewBytes(shown), text);
    }

    // Texts of very many lines go in without holding the window, and whole.
    void manyLinesNeverHoldTheWindow_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty lines") << manyLines("\r\n", 512 * 1024);
        QTest::newRow("lone CRs") << manyLines("\r", 512 * 1024);
        QTest::newRow("text lines")
            << manyLines("line of text \x93\xfa\x96\x7b\x8c\xea\r\n", 2 * 1024 * 1024);
    }

    void manyLinesNeverHoldTheWindow() {
        QFETCH(QByteArray, text);
        QPlainTextEdit shown;
        shown.setLineWrapMode(QPlainTextEdit::NoWrap);
        shown.resize(400, 300);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        ViewFill fill(&shown, nullptr);
        HoldWatch watch;
        fill.replace(ByteText(view(text)));
        QVERIFY(waitForFill(fill));
        QVERIFY2(watch.longestMs() <= HoldLimitMs, qPrintable(QString::number(watch.longestMs())));
        QVERIFY(viewBytes(shown) == bytesOf(withCrLf(view(text))));
    }

    // One line of megabytes, put in whole or arriving in pieces, never holds the window: the
    // view lays out and paints a block whole.
    void longLineNeverHoldsTheWindow_data() {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("put in") << false;
        QTest::newRow("streamed") << true;
    }

    void longLineNeverHoldsTheWindow() {
        QFETCH(bool, streamed);
        const QByteArray line =
            manyLines("minified:{\"\x93\xfa\x96\x7b\":[1,2]},", 4 * 1024 * 1024);
        ResultView shown;
        shown.setLineWrapMode(QPlainTextEdit::NoWrap);
        shown.resize(400, 300);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        ViewFill fill(&shown, nullptr);
        HoldWatch watch;
        if (streamed) {
            fill.startStream();
            for (qsizetype at = 0; at < line.size(); at += 64 * 1024) {
                fill.append(view(line.mid(at, 64 * 1024)));
                QCoreApplication::processEvents();
            }
            fill.endStream(view(line));
        } else {
            fill.replace(ByteText(view(line)));
        }
        QVERIFY(waitForFill(fill));
        // Painted at its end, as the user scrolls there.
        shown.moveCursor(QTextCursor::End);
        QTest::qWait(50);
        QVERIFY2(watch.longestMs() <= HoldLimitMs, qPrintable(QString::number(watch.longestMs())));
        QVERIFY(viewBytes(shown) == line);
    }

    // Editing a long line works on it as one line: Enter anywhere makes a real line break, and
    // Backspace or Delete where the view has cut the line take a character as they would
    // inside it. Undo gives the text back exactly.
    void editingALongLineTreatsItAsOne_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray line = longLine();
        const int chars = int(ViewFill::LineChars);
        QTest::newRow("Enter inside a continuing block")
            << chars + 11 << int(Qt::Key_Return)
            << line.left(chars + 10) + "\r\n" + line.mid(chars + 10);
        QTest::newRow("Enter at the start of a continuing block")
            << chars + 1 << int(Qt::Key_Return) << line.left(chars) + "\r\n" + line.mid(chars);
        QTest::newRow("Enter at the end of the block before")
            << chars << int(Qt::Key_Return) << line.left(chars) + "\r\n" + line.mid(chars);
        QTest::newRow("Backspace at the start of a continuing block")
            << chars + 1 << int(Qt::Key_Backspace) << line.left(chars - 1) + line.mid(chars);
        QTest::newRow("Delete at the end of the block before")
            << chars << int(Qt::Key_Delete) << line.left(chars) + line.mid(chars + 1);
        QTest::newRow("Shift+Enter inside a continuing block")
            << chars + 11 << (int(Qt::Key_Return) | int(Qt::ShiftModifier))
            << line.left(chars + 10) + "\r\n" + line.mid(chars + 10);
    }

    void editingALongLineTreatsItAsOne() {
        QFETCH(int, at);
        QFETCH(int, key);
        QFETCH(QByteArray, expected);
        const QByteArray line = longLine();
        ResultView shown;
        ViewFill fill(&shown, nullptr);
        fill.replace(ByteText(view(line)));
        fill.finish();
        QTextCursor cursor(shown.document());
        cursor.setPosition(at);
        shown.setTextCursor(cursor);
        QTest::keyClick(&shown, Qt::Key(key & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        QCOMPARE(viewBytes(shown), expected);
        shown.undo();
        QCOMPARE(viewBytes(shown), line);
    }

    // Pasted line breaks start lines of their own, also inside a continuing block; joining a
    // long line with the next keeps the long line whole.
    void pastingAndJoiningAroundALongLine() {
        const QByteArray line = longLine();
        const int chars = int(ViewFill::LineChars);
        ResultView shown;
        ViewFill fill(&shown, nullptr);
        fill.replace(ByteText(view(line + "\r\nnext")));
        fill.finish();
        QTextCursor cursor(shown.document());
        cursor.setPosition(chars + 11);
        shown.setTextCursor(cursor);
        QGuiApplication::clipboard()->setText(QStringLiteral("P\nQ"));
        shown.paste();
        QCOMPARE(viewBytes(shown),
                 line.left(chars + 10) + "P\r\nQ" + line.mid(chars + 10) + "\r\nnext");
        shown.undo();
        QCOMPARE(viewBytes(shown), line + "\r\nnext");

        shown.moveCursor(QTextCursor::End);
        shown.moveCursor(QTextCursor::StartOfBlock);
        QTest::keyClick(&shown, Qt::Key_Backspace);
        QCOMPARE(viewBytes(shown), line + "next");
        shown.undo();
        QCOMPARE(viewBytes(shown), line + "\r\nnext");
    }

    // A selection across the view's cut removed, and given back by undo.
    void removingAcrossACutAndUndoing() {
        const QByteArray line = longLine();
        ResultView shown;
        ViewFill fill(&shown, nullptr);
        fill.replace(ByteText(view(line)));
        fill.finish();
        const int chars = int(ViewFill::LineChars);
        QTextCursor cursor(shown.document());
        cursor.setPosition(chars - 2);
        cursor.setPosition(chars + 3, QTextCursor::KeepAnchor);
        shown.setTextCursor(cursor);
        QTest::keyClick(&shown, Qt::Key_Delete);
        QCOMPARE(viewBytes(shown), line.left(chars - 2) + line.mid(chars + 2));
        shown.undo();
        QCOMPARE(viewBytes(shown), line);
    }

    // While a stream arrives the view follows its end, as long as the user leaves it there.
    void streamFollowsTheEnd() {
        QPlainTextEdit shown;
        shown.resize(300, 200);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        ViewFill fill(&shown, nullptr);
        fill.startStream();
        std::string text;
        for (int i = 0; i < 2000; ++i) {
            const std::string line = "line " + std::to_string(i) + "\r\n";
            text += line;
            fill.append(line);
        }
        QScrollBar* bar = shown.verticalScrollBar();
        QTRY_COMPARE(shown.document()->blockCount(), 2001);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        bar->setValue(10);
        fill.append("more\r\nlines\r\n");
        fill.finish();
        QCOMPARE(bar->value(), 10);

        // At the end, the beginning shows, as when a whole text is put in at once.
        fill.endStream(text + "more\r\nlines\r\n");
        QVERIFY(waitForFill(fill));
        QCOMPARE(bar->value(), 0);
        QCOMPARE(shown.textCursor().position(), 0);
    }

    // A view of many lines is emptied without freeing them on the window's thread; the view
    // keeps its font and takes edits and undo as before.
    void emptyingManyLinesKeepsTheView() {
        QPlainTextEdit shown;
        QFont font = shown.font();
        font.setPointSize(font.pointSize() + 7);
        shown.setFont(font);
        ViewFill fill(&shown, nullptr);
        fill.replace(ByteText(view(manyLines("line\r\n", 6 * ViewFill::RetireBlocks / 5 * 6))));
        fill.finish();
        QVERIFY(shown.document()->blockCount() > ViewFill::RetireBlocks);
        QElapsedTimer clock;
        clock.start();
        fill.replace("after");
        QVERIFY2(clock.elapsed() <= HoldLimitMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(viewBytes(shown), QByteArray("after"));
        QCOMPARE(shown.document()->defaultFont(), font);
        shown.moveCursor(QTextCursor::End);
        shown.insertPlainText(QStringLiteral(" typed"));
        QCOMPARE(viewBytes(shown), QByteArray("after typed"));
        shown.undo();
        QCOMPARE(viewBytes(shown), QByteArray("after"));
    }

    // Filling leaves nothing to undo, and undo works again afterwards.
    void fillLeavesNothingToUndo() {
        QPlainTextEdit shown;
        ViewFill fill(&shown, nullptr);
        shown.insertPlainText(QStringLiteral("earlier"));
        fill.startStream();
        fill.append("one\r\ntwo");
        fill.endStream("one\r\ntwo");
        QVERIFY(waitForFill(fill));
        QVERIFY(!shown.document()->isUndoAvailable());
        QVERIFY(shown.document()->isUndoRedoEnabled());
    }

    // The window's own paths: Open and the end of a run, with an answer of very many lines.
    void openingManyLinesNeverHoldsTheWindow() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lines.txt"));
        const QByteArray text = manyLines("\r", 512 * 1024);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(text), text.size());
        }
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ModalDriver dialogs;
        // Watched from the moment the file is chosen: the dialog's own start is not the fill's.
        std::unique_ptr<HoldWatch> watch;
        dialogs.expect([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            watch = std::make_unique<HoldWatch>();
            acceptQueued(dialog);
        });
        toolkit::guarded([&] { form.Open1Click(form.Open1); });
        QVERIFY(waitForFill(*form.resultFill));
        QVERIFY(watch);
        QVERIFY2(watch->longestMs() <= HoldLimitMs,
                 qPrintable(QString::number(watch->longestMs())));
        QVERIFY(viewBytes(*form.redResult) == bytesOf(withCrLf(view(text))));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void runEndNeverHoldsTheWindow_data() {
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("state");
        QTest::newRow("done") << int(AnswerScript::End::Close) << QStringLiteral("完了");
        QTest::newRow("cancelled") << int(AnswerScript::End::KeepOpen) << QStringLiteral("中止");
    }

    void runEndNeverHoldsTheWindow() {
        QFETCH(int, end);
        QFETCH(QString, state);
        const auto ending = static_cast<AnswerScript::End>(end);
        const std::string lines = manyLines("\r\n", 768 * 1024).toStdString();
        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n", lines}, 0ms, ending));
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        HoldWatch watch;
        startRun(form, loopbackUrl(server.port()));
        if (ending == AnswerScript::End::KeepOpen) {
            // Cancelled once most of the answer is in, some of it still to go into the view.
            QTRY_VERIFY_WITH_TIMEOUT(form.redResult->document()->blockCount() > 1000, 20'000);
            QTest::qWait(200);
            form.btnCancelClick(form.btnCancel);
        }
        QVERIFY(waitForRunEnd(form, 60'000));
        QVERIFY2(watch.longestMs() <= HoldLimitMs, qPrintable(QString::number(watch.longestMs())));
        QCOMPARE(statusState(form), state);
        QVERIFY(viewBytes(*form.redResult) == bytesOf(withCrLf(ResultText)));
        if (ending == AnswerScript::End::Close)
            QVERIFY(ResultText == "HTTP/1.0 200 OK\r\n" + lines);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(form.btnExec->isEnabled());
    }
};

QTEST_MAIN(ViewTextTest)
#include "view_text_test.moc"
