// SPDX-License-Identifier: MIT
// What one run-and-wait call from a worker to the window costs when the call itself does
// nothing: the hand-over alone, which a run pays once per chunk of an answer (some 16,500
// times for 64 MB). Prints, for each run of `--calls` calls, the wall time per call, the
// processor time the process spent per call (watching for the other thread shows here) and the
// longest hold of the window's event loop, then the median per call and the slowest run against
// it. `--load N` runs N busy processes beside it.
// Usage: bench_handover [--calls N] [--runs K] [--load N]

#include "support/BusyLoad.h"
#include "support/Statistics.h"
#include "window/toolkit/WorkerThread.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct RunFigures {
    double usPerCall = 0;
    double processorUsPerCall = 0;
    double heldMs = 0;
};

RunFigures runCalls(long calls) {
    RunFigures figures;
    QEventLoop loop;
    WorkerThread worker([&worker, calls] {
        for (long i = 0; i < calls; ++i)
            worker.Synchronize([] {});
    });
    worker.setOnTerminate([&loop] { loop.quit(); });

    Clock::time_point lastTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        figures.heldMs = std::max(
            figures.heldMs, std::chrono::duration<double, std::milli>(now - lastTick).count());
        lastTick = now;
    });

    const double processorBefore = processorSeconds();
    const auto start = Clock::now();
    lastTick = start;
    ticker.start();
    worker.start();
    loop.exec();
    const auto end = Clock::now();
    ticker.stop();
    worker.join();
    figures.usPerCall =
        std::chrono::duration<double, std::micro>(end - start).count() / static_cast<double>(calls);
    figures.processorUsPerCall =
        (processorSeconds() - processorBefore) * 1e6 / static_cast<double>(calls);
    return figures;
}

std::optional<long> numberAfter(int& i, int argc, char* argv[]) {
    if (i + 1 >= argc)
        return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(argv[++i], &end, 10);
    if (*end != '\0' || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char* argv[]) {
    long calls = 16'384;
    long runs = 5;
    long load = 0;
    for (int i = 1; i < argc; ++i) {
        long* option = std::strcmp(argv[i], "--calls") == 0  ? &calls
                       : std::strcmp(argv[i], "--runs") == 0 ? &runs
                       : std::strcmp(argv[i], "--load") == 0 ? &load
                                                             : nullptr;
        const std::optional<long> value = option ? numberAfter(i, argc, argv) : std::nullopt;
        if (!value || (option != &load && *value == 0)) {
            std::fprintf(stderr, "usage: %s [--calls N] [--runs K] [--load N]\n", argv[0]);
            return 2;
        }
        *option = *value;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BusyLoad busy(static_cast<int>(load));
    runCalls(1024); // first-use costs stay out of the figures

    std::printf("%ld calls a run, %ld busy processes beside\n", calls, load);
    std::printf("%4s %12s %14s %10s\n", "run", "us/call", "cpu us/call", "held ms");
    std::vector<double> perCall;
    for (long run = 1; run <= runs; ++run) {
        const RunFigures figures = runCalls(calls);
        perCall.push_back(figures.usPerCall);
        std::printf("%4ld %12.2f %14.2f %10.1f\n", run, figures.usPerCall,
                    figures.processorUsPerCall, figures.heldMs);
        std::fflush(stdout);
    }
    const double middle = median(perCall);
    std::printf("median %.2f us/call, slowest run %.2fx the median\n", middle,
                largest(perCall) / middle);
    return 0;
}
