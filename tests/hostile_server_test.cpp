// SPDX-License-Identifier: MIT
// Servers that misbehave on purpose: an answer that never ends, one that trickles, one that
// never comes, one cut off by a reset, and answers of extreme shape; and runs that fail in a
// way no step foresees. Every run ends in its stage with each received byte kept (up to the
// answer limit), gives the window back, and leaves no thread, socket or descriptor behind.

#include "support/ByteConversions.h"
#include "support/HoldLimit.h"
#include "support/ModalDriver.h"
#include "support/RunHarness.h"
#include "support/ScriptedServer.h"
#include "support/ViewBytes.h"
#include "transfer/SharedTransfer.h"
#include "transfer/Sockets.h"
#include "transfer/TSockThread.h"
#include "window/Form1.h"
#include "window/TextStore.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/Toolkit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

using namespace std::chrono_literals;

namespace {

const QString Error = QStringLiteral("エラー");
const QString Cancelled = QStringLiteral("中止");
const QString Done = QStringLiteral("完了");

// An endless answer repeats this block. Its odd length never lines up with a receive, so a
// byte lost or repeated anywhere shows.
const std::string EndlessBlock = [] {
    std::string block;
    for (int line = 0; block.size() < 997; ++line)
        block += "line " + std::to_string(line) + "\r\n";
    block.resize(997);
    return block;
}();

bool repeatsTheEndlessBlock(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != EndlessBlock[i % EndlessBlock.size()])
            return false;
    }
    return true;
}

// A mebibyte of lines that each end in CR LF, so that Save writes it back unchanged, with
// double-byte characters, a duplicate pair, a lone lead byte and a zero byte in each.
const std::string LargestBlock = [] {
    const std::string_view mixed("\x93\xfa\x96\x7b \xFA\x4A \x81 \0 ", 12);
    std::string block;
    for (int line = 0; block.size() < 1024 * 1024; ++line) {
        std::string text = std::to_string(line) + " ";
        text += mixed;
        text.resize(62, '.');
        block += text + "\r\n";
    }
    block.resize(1024 * 1024);
    block[block.size() - 2] = '\r';
    block[block.size() - 1] = '\n';
    return block;
}();

// Whether `read` gives `repeats` times the block, span by span.
template <typename Read> bool repeatsLargestBlock(Read read, std::size_t repeats) {
    std::size_t offset = 0;
    bool same = true;
    read([&](std::string_view span) {
        for (std::size_t i = 0; same && i < span.size();) {
            const std::size_t at = offset % LargestBlock.size();
            const std::size_t length = std::min(span.size() - i, LargestBlock.size() - at);
            same = span.substr(i, length) == std::string_view(LargestBlock).substr(at, length);
            i += length;
            offset += length;
        }
    });
    return same && offset == repeats * LargestBlock.size();
}

enum Peer { Endless, Trickle, Silent, ResetMidAnswer, Bytes };

AnswerScript scriptFor(Peer peer, const QByteArray& bytes) {
    switch (peer) {
    case Endless: {
        AnswerScript script;
        script.endless = EndlessBlock;
        return script;
    }
    case Trickle:
        return answer({"a", "b", "c"}, 1s);
    case Silent:
        return answer({}, 0ms, AnswerScript::End::KeepOpen);
    case ResetMidAnswer:
        return answer({"HTTP/1.0 200 OK\r\n\r\n", "half an answ"}, 50ms, AnswerScript::End::Reset);
    case Bytes:
        break;
    }
    return answer({bytes.toStdString()});
}

} // namespace

class HostileServerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

    struct CancelTimes {
        qint64 stopped = -1; // until the run shows itself cancelled
        qint64 idle = -1;    // until the window is idle again
    };

    // Clicks cancel once the run has been receiving for receiveMs.
    CancelTimes cancelWhileReceiving(int receiveMs) {
        CancelTimes times;
        QElapsedTimer timer;
        const StageRecorder recorder(*form, [&](const StageRecorder::Texts& texts) {
            if (texts.first == Cancelled && timer.isValid())
                times.stopped = timer.elapsed();
        });
        if (!QTest::qWaitFor([this] { return statusState(*form) == QStringLiteral("取得"); }))
            return times;
        QTest::qWait(receiveMs);
        if (!form->runActive())
            return times;
        timer.start();
        form->btnCancelClick(form->btnCancel);
        if (waitForRunEnd(*form))
            times.idle = timer.elapsed();
        return times;
    }

private slots:
    void initTestCase() {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The first run lets the toolkit set up whatever it keeps for good.
        ScriptedServer server(answer({"warm\r\nup"}));
        startRun(*form, loopbackUrl(server.port()));
        QVERIFY(waitForRunEnd(*form));
        QTRY_COMPARE(server.finishedCount(), std::size_t{1});
    }

    void cleanupTestCase() { form.reset(); }

    void cleanup() {
        TSockThread::setAnswerLimit(AnswerLimit);
        TSockThread::setAnswerMemory(SIZE_MAX);
        sockets::setHostResolver({});
        toolkit::setErrorBoxPresenter({});
    }

    void everyRunEndsInItsStage_data() {
        QTest::addColumn<int>("peer");
        QTest::addColumn<QByteArray>("bytes");  // what the server sends, for Bytes
        QTest::addColumn<qint64>("limit");      // 0: the program's own
        QTest::addColumn<qint64>("memory");     // 0: all the system gives
        QTest::addColumn<int>("cancelAfterMs"); // -1: no cancel
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("detail");

        const QString received = QStringLiteral("サーバからの受信中断");
        QTest::newRow("endless stream, cancelled at once")
            << int(Endless) << QByteArray() << qint64(0) << qint64(0) << 0 << Cancelled << received;
        QTest::newRow("endless stream, cancelled after a while")
            << int(Endless) << QByteArray() << qint64(0) << qint64(0) << 500 << Cancelled
            << received;
        QTest::newRow("endless stream up to the limit")
            << int(Endless) << QByteArray() << qint64(1024 * 1024 + 3) << qint64(0) << -1 << Error
            << QStringLiteral("受信データ量が上限を超過");
        QTest::newRow("one byte per second")
            << int(Trickle) << QByteArray() << qint64(0) << qint64(0) << -1 << Done << QString();
        QTest::newRow("accepts and never answers") << int(Silent) << QByteArray() << qint64(0)
                                                   << qint64(0) << 200 << Cancelled << received;
        QTest::newRow("reset in the middle of the answer")
            << int(ResetMidAnswer) << QByteArray() << qint64(0) << qint64(0) << -1 << Error
            << QStringLiteral("サーバからの受信失敗");
        QTest::newRow("one long line without a break")
            << int(Bytes) << QByteArray(1024 * 1024, 'x') << qint64(0) << qint64(0) << -1 << Done
            << QString();
        QTest::newRow("empty lines only") << int(Bytes) << QByteArray("\r\n").repeated(200'000)
                                          << qint64(0) << qint64(0) << -1 << Done << QString();
        QTest::newRow("CR bytes only") << int(Bytes) << QByteArray(100'000, '\r') << qint64(0)
                                       << qint64(0) << -1 << Done << QString();
        // Memory that runs out ends the run with all that came, and no box stops it.
        QTest::newRow("endless stream until memory runs out")
            << int(Endless) << QByteArray() << qint64(0) << qint64(3 * 1024 * 1024 + 5) << -1
            << Error << QStringLiteral("メモリ不足");
        // Exactly at the limit is a whole answer, not one cut short.
        QTest::newRow("an answer exactly at the limit")
            << int(Bytes) << QByteArray(10'000, 'y') << qint64(10'000) << qint64(0) << -1 << Done
            << QString();
    }

    void everyRunEndsInItsStage() {
        QFETCH(int, peer);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(qint64, memory);
        QFETCH(int, cancelAfterMs);
        QFETCH(QString, state);
        QFETCH(QString, detail);

        if (limit > 0)
            TSockThread::setAnswerLimit(static_cast<std::size_t>(limit));
        if (memory > 0)
            TSockThread::setAnswerMemory(static_cast<std::size_t>(memory));
        QStringList boxes;
        toolkit::setErrorBoxPresenter(
            [&boxes](const QString&, const QString& text) { boxes << text; });
        ScriptedServer server(scriptFor(Peer(peer), bytes));
        const int descriptors = procEntryCount("/proc/self/fd");

        startRun(*form, loopbackUrl(server.port()));
        if (cancelAfterMs >= 0) {
            const CancelTimes took = cancelWhileReceiving(cancelAfterMs);
            QVERIFY(took.stopped >= 0 && took.idle >= 0);
            QVERIFY2(took.stopped <= HoldLimitMs,
                     qPrintable(QStringLiteral("stopped after %1 ms").arg(took.stopped)));
            qInfo("cancelled after %d ms: stopped after %lld ms, idle after %lld ms", cancelAfterMs,
                  took.stopped, took.idle);
            QVERIFY2(took.idle <= HoldLimitMs,
                     qPrintable(QStringLiteral("idle after %1 ms").arg(took.idle)));
        } else {
            QVERIFY(waitForRunEnd(*form, 60'000));
        }
        QCOMPARE(statusState(*form), state);
        QCOMPARE(statusDetail(*form), detail);
        QVERIFY(form->btnExec->isEnabled());
        QVERIFY(!form->btnCancel->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);

        QCOMPARE(boxes, QStringList());
        const ByteText received = answerBytes();
        switch (Peer(peer)) {
        case Endless:
            QVERIFY(repeatsTheEndlessBlock(received));
            if (limit > 0)
                QCOMPARE(received.size(), std::size_t(limit));
            else if (memory > 0)
                QVERIFY(received.size() <= std::size_t(memory) &&
                        received.size() > std::size_t(memory) - 4096);
            else if (cancelAfterMs > 0)
                QVERIFY(received.size() > EndlessBlock.size());
            break;
        case Trickle:
            QCOMPARE(bytesOf(received), QByteArray("abc"));
            break;
        case Silent:
            QCOMPARE(bytesOf(received), QByteArray());
            break;
        case ResetMidAnswer:
            QCOMPARE(bytesOf(received), QByteArray("HTTP/1.0 200 OK\r\n\r\nhalf an answ"));
            break;
        case Bytes:
            QVERIFY(bytesOf(received) == bytes);
            break;
        }
        QVERIFY(documentBytes(*form->redResult) == received);

        // The server sees the connection closed, and nothing of the run stays.
        QVERIFY(server.waitForFinished(1, 10s));
        QTRY_COMPARE(workerThreadCount(), 0);
        QCOMPARE(sockets::openHandleCount(), std::size_t{0});
        QCOMPARE(procEntryCount("/proc/self/fd"), descriptors);
    }

    // Full sizes, on demand (VOSTRELLINE_SOAK=1): they take as long as the view takes to
    // show such answers.
    void soakAtFullSize_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a 100 MB line without a break") << QByteArray(100 * 1000 * 1000, 'x');
        QTest::newRow("10 million empty lines") << QByteArray("\r\n").repeated(10'000'000);
    }

    void soakAtFullSize() {
        if (qEnvironmentVariableIsEmpty("VOSTRELLINE_SOAK"))
            QSKIP("set VOSTRELLINE_SOAK=1 to run");
        QFETCH(QByteArray, bytes);
        ScriptedServer server(answer({bytes.toStdString()}));
        const int descriptors = procEntryCount("/proc/self/fd");
        startRun(*form, loopbackUrl(server.port()));
        QVERIFY(waitForRunEnd(*form, 3'600'000));
        QCOMPARE(statusState(*form), Done);
        QVERIFY(bytesOf(answerBytes()) == bytes);
        QVERIFY(server.waitForFinished(1, 10s));
        QTRY_COMPARE(workerThreadCount(), 0);
        QCOMPARE(sockets::openHandleCount(), std::size_t{0});
        QCOMPARE(procEntryCount("/proc/self/fd"), descriptors);
    }

    // The largest answer, on demand (VOSTRELLINE_SOAK=1): received whole, then saved back byte
    // for byte.
    void soakLargestAnswerSavedBack() {
        if (qEnvironmentVariableIsEmpty("VOSTRELLINE_SOAK"))
            QSKIP("set VOSTRELLINE_SOAK=1 to run");
        AnswerScript script;
        script.endless = LargestBlock;
        script.repeats = AnswerLimit / LargestBlock.size();
        ScriptedServer server(script);
        startRun(*form, loopbackUrl(server.port()));
        QVERIFY(waitForRunEnd(*form, 3'600'000));
        QCOMPARE(statusState(*form), Done);
        QCOMPARE(ResultText->size(), AnswerLimit);
        QVERIFY(repeatsLargestBlock(
            [](auto f) { ResultText->forEachSpan(0, ResultText->size(), f); }, script.repeats));
        QCOMPARE(form->redResult->document().size(), AnswerLimit);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("largest.txt"));
        ModalDriver dialogs;
        dialogs.expect([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            acceptQueued(dialog);
        });
        QStringList boxes;
        toolkit::setErrorBoxPresenter(
            [&boxes](const QString&, const QString& text) { boxes << text; });
        toolkit::guarded([&] { form->SaveAs1Click(form->SaveAs1); });
        QVERIFY(waitForDocument(*form, 3'600'000));
        QCOMPARE(boxes, QStringList());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(repeatsLargestBlock(
            [&saved](auto f) {
                QByteArray part;
                while (!(part = saved.read(LargestBlock.size())).isEmpty())
                    f(view(part));
            },
            script.repeats));
    }

    // A failure no step foresees (memory exhausted, most likely) still ends the run with the
    // texts of its outcome and gives the window back.
    void unforeseenFailuresEndTheRunWithTheirTexts_data() {
        QTest::addColumn<bool>("outOfMemory");
        QTest::addColumn<QString>("detail");
        QTest::newRow("out of memory") << true << QStringLiteral("メモリ不足");
        QTest::newRow("anything else") << false << QStringLiteral("内部処理失敗");
    }

    void unforeseenFailuresEndTheRunWithTheirTexts() {
        QFETCH(bool, outOfMemory);
        QFETCH(QString, detail);
        const int descriptors = procEntryCount("/proc/self/fd");
        sockets::setHostResolver(
            [outOfMemory](std::string_view) -> std::optional<sockets::Ipv4Address> {
                if (outOfMemory)
                    throw std::bad_alloc();
                throw std::runtime_error("unforeseen");
            });
        startRun(*form, "server1/");
        QVERIFY(waitForRunEnd(*form));
        QCOMPARE(statusState(*form), Error);
        QCOMPARE(statusDetail(*form), detail);
        QVERIFY(form->btnExec->isEnabled());
        QVERIFY(!form->btnCancel->isEnabled());
        QTRY_COMPARE(workerThreadCount(), 0);
        QCOMPARE(sockets::openHandleCount(), std::size_t{0});
        QCOMPARE(procEntryCount("/proc/self/fd"), descriptors);
    }
};

QTEST_MAIN(HostileServerTest)
#include "hostile_server_test.moc"
