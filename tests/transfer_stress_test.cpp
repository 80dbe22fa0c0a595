// SPDX-License-Identifier: MIT
// Many runs in a row, cancelled at random moments: every run ends, and none leaves a thread,
// a socket or a descriptor behind.

#include "support/RunHarness.h"
#include "support/ScriptedServer.h"
#include "transfer/Sockets.h"
#include "window/Form1.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>

#include <chrono>
#include <memory>
#include <set>

using namespace std::chrono_literals;

class TransferStressTest : public QObject {
    Q_OBJECT

private slots:
    // Runs 200 transfers against one scripted server, each stopped at a randomly chosen moment,
    // and checks every outcome against a fixed set; at the end the thread, descriptor and
    // socket-handle counts must match the baseline taken after a warm-up run.
    void manyRunsCancelledAtRandomMoments() {
        auto form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));

        ScriptedServer server;
        const std::string url = loopbackUrl(server.port(), "/stress");
        // The first run lets the toolkit set up whatever it keeps for good.
        startRun(*form, url);
        // The warm-up run must end, and every connection the server took must be finished, before
        // the baseline is taken; otherwise its sockets would count as leaks.
        QVERIFY(waitForRunEnd(*form));
        QTRY_COMPARE(server.finishedCount(), server.connectionCount());
        QTest::qWait(50);
        // Baseline for the final descriptor check, taken after a 50 ms settle so that descriptors
        // the toolkit keeps for good are already counted.
        const int descriptors = procEntryCount("/proc/self/fd");

        // Every state and detail pair a run may end with; only 完了 goes with an empty detail.
        const std::set<std::pair<QString, QString>> possible = {
            {QStringLiteral("完了"), QString()},
            {QStringLiteral("中止"), QStringLiteral("サーバからの受信中断")},
            // A cancel between two steps shows as the failure of the step after it.
            {QStringLiteral("エラー"), QStringLiteral("bind失敗")},
            {QStringLiteral("エラー"), QStringLiteral("サーバへの接続失敗")},
            {QStringLiteral("エラー"), QStringLiteral("サーバへの送信失敗")},
        };
        std::set<std::pair<QString, QString>> seen;
        // A fixed seed makes the pauses, endings and cancel points the same on every run of the
        // test, so a failing run number can be replayed.
        QRandomGenerator random(20261212);
        for (int run = 0; run < 200; ++run) {
            // Each run draws a pause of 0 to 3 ms between answer chunks, and in about one run in
            // three a server that keeps the connection open, so that run can only end by cancel.
            const auto pause = std::chrono::milliseconds(random.bounded(4));
            const bool neverCloses = random.bounded(3) == 0;
            server.setScript(
                answer({"HTTP/1.0 200 OK\r\n", "\r\n", "run " + std::to_string(run)}, pause,
                       neverCloses ? AnswerScript::End::KeepOpen : AnswerScript::End::Close));

            startRun(*form, url);
            // Four cancel points, equally likely: at once, after 0 to 19 ms, once 取得 shows or the
            // run has already stopped, or after the run ends by itself.
            switch (random.bounded(4)) {
            case 0: // before the worker has a socket
                break;
            case 1:
                QTest::qWait(static_cast<int>(random.bounded(20)));
                break;
            case 2:
                QTRY_VERIFY(statusState(*form) == QStringLiteral("取得") || !form->runActive());
                break;
            default:
                // A server that never closes would make the wait for the run end time out, so this
                // case instead waits for 取得 and cancels up to 19 ms later.
                if (!neverCloses) {
                    QVERIFY(waitForRunEnd(*form));
                    break;
                }
                QTRY_VERIFY(statusState(*form) == QStringLiteral("取得"));
                QTest::qWait(static_cast<int>(random.bounded(20)));
                break;
            }
            // The cancel is skipped when its button is disabled.
            if (form->btnCancel->isEnabled())
                form->btnCancelClick(form->btnCancel);
            QVERIFY2(waitForRunEnd(*form), qPrintable(QStringLiteral("run %1").arg(run)));
            const std::pair outcome{statusState(*form), statusDetail(*form)};
            QVERIFY2(
                possible.contains(outcome),
                qPrintable(
                    QStringLiteral("run %1: %2 %3").arg(run).arg(outcome.first, outcome.second)));
            seen.insert(outcome);
        }
        // Across the 200 runs, both a finished and a cancelled outcome must occur, or the random
        // cancel points never reached both ends.
        QVERIFY(seen.contains({QStringLiteral("完了"), QString()}));
        QVERIFY(seen.contains({QStringLiteral("中止"), QStringLiteral("サーバからの受信中断")}));

        // Leak checks: every connection finished, no worker threads left, descriptors back at the
        // baseline, and no socket handles open.
        QTRY_COMPARE(server.finishedCount(), server.connectionCount());
        QTRY_COMPARE(workerThreadCount(), 0);
        QCOMPARE(procEntryCount("/proc/self/fd"), descriptors);
        QCOMPARE(sockets::openHandleCount(), std::size_t{0});
    }
};

QTEST_MAIN(TransferStressTest)
#include "transfer_stress_test.moc"
