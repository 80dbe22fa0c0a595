// SPDX-License-Identifier: MIT
// The thread facility: run-and-wait on the window's thread, the end-of-run handler, and
// abandoning a thread whose window goes away.

#include "support/HoldLimit.h"
#include "support/RunHarness.h"
#include "window/toolkit/WorkerThread.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A thread whose body the case gives, started at once unless created suspended. It adds no
// state of its own, so the thread's own destruction ends the body in time.
class Probe final : public WorkerThread {
public:
    using Body = std::function<void(Probe&)>;
    explicit Probe(Body body, bool createSuspended = false)
        : WorkerThread([this, body = std::move(body)] { body(*this); }) {
        if (!createSuspended)
            start();
    }
    bool runOnWindow(const std::function<void()>& fn) { return Synchronize(fn); }
};

bool onWindowThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Lets the body reach its next run-and-wait call while the window's thread serves nothing.
void letTheBodyBlock(const std::atomic<bool>& reached) {
    while (!reached)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(30ms);
}

// The processor time the calling thread has used so far.
std::chrono::nanoseconds processorTimeOfThisThread() {
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

cpu_set_t processorsOfThisThread() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    ::sched_getaffinity(0, sizeof processors, &processors);
    return processors;
}

// One thread more than this thread's processors, each spinning while this object lives: every
// processor is taken, and threads ready to run wait for one.
class CrowdedProcessors {
public:
    CrowdedProcessors() {
        const cpu_set_t processors = processorsOfThisThread();
        for (int i = 0; i <= CPU_COUNT(&processors); ++i)
            spinners_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~CrowdedProcessors() {
        stop_ = true;
        for (std::thread& spinner : spinners_)
            spinner.join();
    }
    CrowdedProcessors(const CrowdedProcessors&) = delete;
    CrowdedProcessors& operator=(const CrowdedProcessors&) = delete;

private:
    std::atomic<bool> stop_ = false;
    std::vector<std::thread> spinners_;
};

// This thread, and the threads it starts, on its first processor alone while this object lives.
class OneProcessor {
public:
    OneProcessor() : before_(processorsOfThisThread()) {
        cpu_set_t first;
        CPU_ZERO(&first);
        for (int processor = 0; processor < CPU_SETSIZE; ++processor)
            if (CPU_ISSET(processor, &before_)) {
                CPU_SET(processor, &first);
                break;
            }
        ::sched_setaffinity(0, sizeof first, &first);
    }
    ~OneProcessor() { ::sched_setaffinity(0, sizeof before_, &before_); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t before_;
};

} // namespace

class WorkerThreadTest : public QObject {
    Q_OBJECT

private slots:
    void runAndWaitRunsOnTheWindowThreadWhileTheBodyWaits() {
        std::vector<int> seen;
        bool allOnWindowThread = true;
        int progress = 0; // written by the body between calls, read inside them
        Probe probe([&](Probe& self) {
            for (int i = 0; i < 20; ++i) {
                self.runOnWindow([&] {
                    allOnWindowThread = allOnWindowThread && onWindowThread();
                    seen.push_back(progress);
                });
                ++progress;
            }
        });
        QTRY_VERIFY(probe.finished());
        probe.join();
        QVERIFY(allOnWindowThread);
        std::vector<int> expected(20);
        for (int i = 0; i < 20; ++i)
            expected[static_cast<std::size_t>(i)] = i;
        QCOMPARE(seen, expected);
    }

    // A body that reports as fast as it can: its calls are served together, yet every one in
    // turn, none left waiting when a turn of serving ends, and the window's other events keep
    // their place.
    void callsWithoutPauseAreAllServedWhileTheWindowKeepsRunning() {
        int made = 0;
        int served = 0;
        bool inOrder = true;
        QEventLoop loop; // served without pauses, as the program's own loop does
        Probe probe(
            [&](Probe& self) {
                // Longer than the window may be held.
                const auto until = std::chrono::steady_clock::now() + 300ms;
                for (; std::chrono::steady_clock::now() < until; ++made)
                    self.runOnWindow([&, i = made] { inOrder = inOrder && served++ == i; });
            },
            true);
        bool ended = false;
        probe.setOnTerminate([&] {
            ended = true;
            loop.quit();
        });
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        sinceTick.start();
        ticker.start(1);
        probe.start();
        loop.exec();
        ticker.stop();
        QVERIFY(ended);
        probe.join();
        QCOMPARE(served, made);
        QVERIFY(made > 0);
        QVERIFY(inOrder);
        QVERIFY2(longestGap <= HoldLimitMs,
                 qPrintable(QStringLiteral("held %1 ms").arg(longestGap)));
    }

    // A side that waits for the other watches for it only while a processor is free for that:
    // where every processor is taken, or there is only one, watching would keep the other side,
    // or someone else, off a processor. It sleeps at once instead.
    void aWaitingSideSleepsWhenNoProcessorIsFree_data() {
        QTest::addColumn<bool>("slowWindow");
        QTest::addColumn<bool>("crowded");
        QTest::newRow("the body waits, processors crowded") << true << true;
        QTest::newRow("the window waits, processors crowded") << false << true;
        QTest::newRow("the body waits, one processor") << true << false;
        QTest::newRow("the window waits, one processor") << false << false;
    }
    void aWaitingSideSleepsWhenNoProcessorIsFree() {
        QFETCH(bool, slowWindow);
        QFETCH(bool, crowded);
        std::optional<CrowdedProcessors> crowd;
        std::optional<OneProcessor> alone;
        if (crowded)
            crowd.emplace();
        else
            alone.emplace();
        // Shorter than a watch would last: a watching side would spend it all watching.
        constexpr auto Work = 250us;
        constexpr long Calls = 200;
        std::chrono::nanoseconds bodyTime{};
        QEventLoop loop;
        Probe probe(
            [&](Probe& self) {
                const auto before = processorTimeOfThisThread();
                for (long i = 0; i < Calls; ++i) {
                    if (!slowWindow)
                        std::this_thread::sleep_for(Work);
                    self.runOnWindow([&] {
                        if (slowWindow)
                            std::this_thread::sleep_for(Work);
                    });
                }
                bodyTime = processorTimeOfThisThread() - before;
            },
            true);
        probe.setOnTerminate([&] { loop.quit(); });
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        const auto windowBefore = processorTimeOfThisThread();
        probe.start();
        loop.exec();
        const auto windowTime = processorTimeOfThisThread() - windowBefore;
        probe.join();
        QVERIFY(probe.finished());
        const auto waited = slowWindow ? bodyTime : windowTime;
        QVERIFY2(waited < Calls * Work / 3,
                 qPrintable(
                     QStringLiteral("the waiting side used %1 us a wait")
                         .arg(std::chrono::duration<double, std::micro>(waited).count() / Calls)));
    }

    // The run's end reaches the window in a turn of its event loop of its own: a loop left
    // during the body's last call does not run the handler on its way out.
    void endOfRunHandlerWaitsForATurnOfItsOwn() {
        QEventLoop loop;
        int handlerRuns = 0;
        Probe probe([&](Probe& self) { self.runOnWindow([&] { loop.quit(); }); }, true);
        probe.setOnTerminate([&] { ++handlerRuns; });
        probe.start();
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(handlerRuns, 0);
        probe.join();
        QCOMPARE(handlerRuns, 1);
    }

    void endOfRunHandlerRunsAfterTheBodyOnTheWindowThread() {
        bool bodyReturned = false;
        bool handlerSawBodyReturned = false;
        bool handlerOnWindowThread = false;
        int handlerRuns = 0;
        Probe probe([&](Probe&) { bodyReturned = true; }, true);
        probe.setOnTerminate([&] {
            handlerSawBodyReturned = bodyReturned;
            handlerOnWindowThread = onWindowThread();
            ++handlerRuns;
        });
        probe.start();
        QTRY_VERIFY(probe.finished());
        probe.join();
        QCOMPARE(handlerRuns, 1);
        QVERIFY(handlerSawBodyReturned);
        QVERIFY(handlerOnWindowThread);
    }

    void createdSuspendedRunsNothingUntilStarted() {
        std::atomic<bool> ran = false;
        Probe probe([&](Probe&) { ran = true; }, true);
        QTest::qWait(50);
        QVERIFY(!ran);
        QVERIFY(!probe.finished());
        probe.start();
        QTRY_VERIFY(probe.finished());
        QVERIFY(ran);
    }

    void abandonDropsPendingAndLaterCallsAndTheEndOfRunHandler() {
        std::atomic<bool> reached = false;
        bool firstRan = false;
        bool secondRan = false;
        bool handlerRan = false;
        std::atomic<int> results = -1;
        Probe probe(
            [&](Probe& self) {
                reached = true;
                const bool first = self.runOnWindow([&] { firstRan = true; });
                const bool second = self.runOnWindow([&] { secondRan = true; });
                results = (first ? 1 : 0) + (second ? 2 : 0);
            },
            true);
        probe.setOnTerminate([&] { handlerRan = true; });
        probe.start();
        letTheBodyBlock(reached);
        probe.abandon();
        probe.join();
        QCOMPARE(results.load(), 0);
        QTest::qWait(50); // a wake-up already queued must find nothing to run
        QVERIFY(!firstRan);
        QVERIFY(!secondRan);
        QVERIFY(!handlerRan);
        QVERIFY(probe.finished());
    }

    // A call the window's thread has begun runs to its end even when the thread is abandoned
    // meanwhile, and the body waits for it: the call may use what lives on the body's stack.
    void abandonWhileACallRunsWaitsForThatCall() {
        std::atomic<int> outcome = -1; // 1: the call ran and ended before the body went on
        std::atomic<bool> laterCallRan = true;
        Probe probe(
            [&](Probe& self) {
                bool callEnded = false;
                const bool ran = self.runOnWindow([&] {
                    self.abandon();
                    std::this_thread::sleep_for(50ms);
                    callEnded = true;
                });
                outcome = ran && callEnded ? 1 : 0;
                laterCallRan = self.runOnWindow([] {});
            },
            true);
        probe.start();
        probe.join();
        QCOMPARE(outcome.load(), 1);
        QVERIFY(!laterCallRan);
    }

    void abandonAfterTheBodyReturnedSkipsTheEndOfRunHandler() {
        std::atomic<bool> reached = false;
        bool handlerRan = false;
        Probe probe([&](Probe&) { reached = true; }, true);
        probe.setOnTerminate([&] { handlerRan = true; });
        probe.start();
        letTheBodyBlock(reached); // the body has returned and its handler call is pending
        probe.abandon();
        probe.join();
        QTest::qWait(50);
        QVERIFY(!handlerRan);
    }

    void joinServesTheCallsTheBodyWaitsFor() {
        int calls = 0;
        bool handlerRan = false;
        Probe probe(
            [&](Probe& self) {
                for (int i = 0; i < 5; ++i)
                    self.runOnWindow([&] { ++calls; });
            },
            true);
        probe.setOnTerminate([&] { handlerRan = true; });
        probe.start();
        probe.join(); // without an event loop
        QCOMPARE(calls, 5);
        QVERIFY(handlerRan);
    }

    void aFailureOnTheWindowThreadReachesTheBody() {
        QString caught;
        Probe probe([&](Probe& self) {
            try {
                self.runOnWindow([] { throw std::runtime_error("window call failed"); });
            } catch (const std::runtime_error& e) {
                caught = QString::fromLatin1(e.what());
            }
        });
        QTRY_VERIFY(probe.finished());
        probe.join();
        QCOMPARE(caught, QStringLiteral("window call failed"));
    }

    void destroyingARunningThreadEndsItAtItsNextCall() {
        std::atomic<bool> reached = false;
        std::atomic<int> callsMade = 0;
        auto probe = std::make_unique<Probe>([&](Probe& self) {
            reached = true;
            while (self.runOnWindow([] {}))
                ++callsMade;
        });
        letTheBodyBlock(reached);
        const auto started = std::chrono::steady_clock::now();
        probe.reset();
        QVERIFY(std::chrono::steady_clock::now() - started < 2s);
        QCOMPARE(callsMade.load(), 0);
    }

    void threadsAndDescriptorsAreReleased() {
        auto once = [] {
            Probe probe([](Probe& self) { self.runOnWindow([] {}); });
            probe.setOnTerminate([] {});
            QTRY_VERIFY(probe.finished());
        };
        once();
        const int descriptors = procEntryCount("/proc/self/fd");
        for (int i = 0; i < 50; ++i)
            once();
        QCOMPARE(workerThreadCount(), 0);
        QCOMPARE(procEntryCount("/proc/self/fd"), descriptors);
    }
};

QTEST_MAIN(WorkerThreadTest)
#include "worker_thread_test.moc"
