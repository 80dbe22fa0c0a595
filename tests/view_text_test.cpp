// SPDX-License-Identifier: MIT
// The answer and documents in the result view: an answer that arrives in pieces from its store,
// and the window's own paths (the end of a run, New, Open, Save) with texts large enough to hold
// the window if any of them worked on the whole text while it waits. Runs alone: it measures
// holds.

#include "support/ByteConversions.h"
#include "support/HoldLimit.h"
#include "support/HoldWatch.h"
#include "support/ModalDriver.h"
#include "support/RunHarness.h"
#include "support/ScriptedServer.h"
#include "support/ViewBytes.h"
#include "transfer/SharedTransfer.h"
#include "window/Form1.h"
#include "window/TextStore.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/Toolkit.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace {

// Sanitizer builds run the program's own code several times slower: large texts are smaller.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr std::size_t SanitizerSlowdown = 8;
#else
constexpr std::size_t SanitizerSlowdown = 1;
#endif

// Texts of about `size` bytes whose cost lies in their number of lines.
QByteArray manyLines(const QByteArray& line, qsizetype size) {
    QByteArray text;
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    return text;
}

std::shared_ptr<TextStore> storeOf(const QByteArray& bytes) {
    auto store = std::make_shared<TextStore>();
    store->append(view(bytes));
    return store;
}

std::size_t residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            std::size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
    }
    return 0;
}

// The next file dialog confirms `path`; the watch starts once it is chosen, since the dialog's
// own start is not the command's.
void chooseWatched(ModalDriver& dialogs, const QString& path, std::unique_ptr<HoldWatch>& watch) {
    dialogs.expect([&watch, path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        // As typed: the file the dialog started from is no longer selected.
        dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"))->clearSelection();
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        watch = std::make_unique<HoldWatch>();
        acceptQueued(dialog);
    });
}

#define QVERIFY_HELD(watch)                                                                        \
    QVERIFY2((watch).longestMs() <= HoldLimitMs,                                                   \
             qPrintable(QStringLiteral("held %1 ms").arg((watch).longestMs())))

} // namespace

class ViewTextTest : public QObject {
    Q_OBJECT

private slots:
    // Whatever the pieces a text arrives in, the view holds an exact beginning of it, in whole
    // lines, at every moment and exactly the whole of it at the end: a CR and its LF, or the
    // two bytes of a character, may come in different pieces.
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
        for (qsizetype pieceSize : {1, 2, 3, 5}) {
            ByteView shown;
            shown.startStream();
            auto store = std::make_shared<TextStore>();
            for (qsizetype at = 0; at < text.size(); at += pieceSize) {
                store->append(view(text.mid(at, pieceSize)));
                shown.streamTo(store, store->size());
                const QByteArray now = bytesOf(documentBytes(shown));
                const bool wholeLines = now.isEmpty() || now.endsWith('\r') || now.endsWith('\n');
                QVERIFY2(text.startsWith(now) && wholeLines,
                         qPrintable(QStringLiteral("piece size %1, after %2 bytes: %3")
                                        .arg(pieceSize)
                                        .arg(at + pieceSize)
                                        .arg(QString::fromLatin1(now.toHex(' ')))));
            }
            shown.endStream(store);
            QCOMPARE(bytesOf(documentBytes(shown)), text);
        }
    }

    // Another text put in while an answer arrives (a file opened meanwhile) gives way to the
    // whole answer at the end, with nothing left to undo.
    void streamEndsExactAfterAnotherTextMeanwhile() {
        ByteView shown;
        shown.startStream();
        auto store = storeOf("one\r\ntw");
        shown.streamTo(store, store->size());
        setDocumentBytes(shown, "a file");
        store->append("o\r\nthree");
        shown.streamTo(store, store->size());
        QCOMPARE(bytesOf(documentBytes(shown)), QByteArray("a file"));
        shown.endStream(store);
        QCOMPARE(bytesOf(documentBytes(shown)), QByteArray("one\r\ntwo\r\nthree"));
        QVERIFY(!shown.document().canUndo());
        QCOMPARE(shown.caret(), std::size_t{0});
    }

    // The window's own paths. The end of a run, done or cancelled, with an answer of very many
    // lines.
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
        const std::string lines = manyLines("\r\n", 8 * 1024 * 1024).toStdString();
        ScriptedServer server(answer({"HTTP/1.0 200 OK\r\n", lines}, 0ms, ending));
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        HoldWatch watch;
        startRun(form, loopbackUrl(server.port()));
        if (ending == AnswerScript::End::KeepOpen) {
            // Cancelled once most of the answer is in.
            QTRY_VERIFY_WITH_TIMEOUT(form.redResult->document().lineCount() > 1000, 20'000);
            QTest::qWait(200);
            form.btnCancelClick(form.btnCancel);
        }
        QVERIFY(waitForRunEnd(form, 60'000));
        QVERIFY_HELD(watch);
        QCOMPARE(statusState(form), state);
        QVERIFY(documentBytes(*form.redResult) == answerBytes());
        if (ending == AnswerScript::End::Close)
            QVERIFY(answerBytes() == "HTTP/1.0 200 OK\r\n" + lines);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(form.btnExec->isEnabled());
    }

    // Open and Save of a large text: read and written away from the window, which holds the
    // busy pointer meanwhile and then shows the text, or the saved file's name.
    void openAndSaveNeverHoldTheWindow() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lines.txt"));
        const QByteArray text = manyLines("\x93\xfa\x96\x7b\r", 64 * 1024 * 1024);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(text), text.size());
        }
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ModalDriver dialogs;
        std::unique_ptr<HoldWatch> watch;
        chooseWatched(dialogs, path, watch);
        toolkit::guarded([&] { form.Open1Click(form.Open1); });
        QVERIFY(form.documentBusy());
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QVERIFY(waitForDocument(form));
        QVERIFY(watch);
        QVERIFY_HELD(*watch);
        QVERIFY(bytesOf(documentBytes(*form.redResult)) == text);
        QVERIFY(QApplication::overrideCursor() == nullptr);

        const QString saved = dir.filePath(QStringLiteral("saved.txt"));
        chooseWatched(dialogs, saved, watch);
        toolkit::guarded([&] { form.SaveAs1Click(form.SaveAs1); });
        QVERIFY(waitForDocument(form));
        QVERIFY_HELD(*watch);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == QByteArray(text).replace('\r', "\r\n"));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QCOMPARE(dialogs.unexpected(), QStringList());
    }

    // New after a large answer empties the view at once and gives the answer's memory back.
    void newNeverHoldsTheWindowAndGivesMemoryBack() {
        const std::size_t size = std::size_t{256} * 1024 * 1024 / SanitizerSlowdown;
        const std::string lines = manyLines("a line\r\n", qsizetype(size)).toStdString();
        ScriptedServer server(answer({lines}));
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        startRun(form, loopbackUrl(server.port()));
        QVERIFY(waitForRunEnd(form, 120'000));
        QCOMPARE(form.redResult->document().size(), lines.size());
        const std::size_t withAnswer = residentBytes();

        HoldWatch watch;
        form.New1Click(form.New1);
        QTest::qWait(50);
        QVERIFY_HELD(watch);
        QCOMPARE(form.redResult->document().size(), std::size_t{0});
        QTRY_COMPARE(jobThreadCount(), 0);
        const std::size_t after = residentBytes();
        QVERIFY2(after + size * 9 / 10 < withAnswer,
                 qPrintable(QStringLiteral("resident %1 MB with the answer, %2 MB after New")
                                .arg(withAnswer >> 20)
                                .arg(after >> 20)));
        // The view takes text again as before.
        QTest::keyClicks(form.redResult, QStringLiteral("typed"));
        QCOMPARE(bytesOf(documentBytes(*form.redResult)), QByteArray("typed"));
    }
};

QTEST_MAIN(ViewTextTest)
#include "view_text_test.moc"
