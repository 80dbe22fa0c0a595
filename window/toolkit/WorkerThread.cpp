// SPDX-License-Identifier: MIT
#include "window/toolkit/WorkerThread.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

WorkerThread::WorkerThread(std::function<void()> body)
    : body_(std::move(body)), windowThread_(std::this_thread::get_id()),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wakeFd_ < 0)
        throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
    wakeNotifier_ = std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read);
    QObject::connect(wakeNotifier_.get(), &QSocketNotifier::activated, wakeNotifier_.get(),
                     [this] { runPendingCall(); });
}

WorkerThread::~WorkerThread() {
    abandon();
    join();
    wakeNotifier_.reset();
    ::close(wakeFd_);
}

void WorkerThread::setOnTerminate(std::function<void()> handler) {
    onTerminate_ = std::move(handler);
}

void WorkerThread::start() {
    if (thread_.joinable() || finished())
        return;
    thread_ = std::thread([this] {
        // Named so a leaked run shows in a thread list (and the tests can count runs).
        ::pthread_setname_np(::pthread_self(), WorkerThreadName);
        run();
    });
}

void WorkerThread::abandon() {
    {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    changed_.notify_all();
}

void WorkerThread::join() {
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id())
        return;
    if (std::this_thread::get_id() == windowThread_) {
        // The body may be waiting for this very thread: serve its calls until it is done.
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] {
                return finished_ || (callState_ == CallState::Posted && !abandoned_);
            });
            if (finished_)
                break;
            lock.unlock();
            runPendingCall();
            lock.lock();
        }
    }
    thread_.join();
}

bool WorkerThread::isAbandoned() const {
    const std::lock_guard lock(mutex_);
    return abandoned_;
}

bool WorkerThread::finished() const {
    const std::lock_guard lock(mutex_);
    return finished_;
}

namespace {

using Clock = std::chrono::steady_clock;

// Calls that follow one another closely are served together, for at most this long before the
// window's thread goes back to its other events.
constexpr auto ServeTogether = std::chrono::milliseconds(2);

// A body that reports often (a chunk of an answer every few microseconds) would spend most of
// its time in the two wake-ups of each call: the window's thread sleeping until a call comes,
// the body sleeping until it is done. Each side first watches for the other, for at most this
// long, while a processor is free for it.
constexpr auto WatchAtMost = std::chrono::microseconds(300);
// A watching thread offers its processor to any other thread waiting for it this often, so that
// it never keeps the thread it waits for off a shared processor for long.
constexpr auto GiveWayEvery = std::chrono::microseconds(10);
// A watching thread that was kept off its processor longer than this stops: another thread
// needed the processor.
constexpr auto KeptOffAfter = std::chrono::microseconds(50);
// How often the call state is read between looks at the clock.
constexpr int ReadsBetweenLooks = 8;

// Tells the processor that this is a wait loop.
void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

void WorkerThread::watchFor(CallState wanted) {
    if (crowding_.crowded())
        return;
    const auto start = Clock::now();
    auto giveWayAt = start + GiveWayEvery;
    for (auto lastLook = start;;) {
        for (int i = 0; i < ReadsBetweenLooks; ++i) {
            if (callState_.load(std::memory_order_acquire) == wanted)
                return;
            cpuRelax();
        }
        const auto now = Clock::now();
        if (now - lastLook > KeptOffAfter) {
            crowding_.keptOff();
            return;
        }
        if (now - start >= WatchAtMost)
            return;
        lastLook = now;
        if (now >= giveWayAt) {
            ::sched_yield();
            giveWayAt = now + GiveWayEvery;
        }
    }
}

bool WorkerThread::Synchronize(const std::function<void()>& fn) {
    return runOnWindowThread(fn, false);
}

bool WorkerThread::runOnWindowThread(const std::function<void()>& fn, bool ownTurn) {
    if (std::this_thread::get_id() == windowThread_) {
        if (isAbandoned())
            return false;
        fn();
        return true;
    }
    std::unique_lock lock(mutex_);
    if (abandoned_)
        return false;
    pendingCall_ = &fn;
    pendingOwnTurn_ = ownTurn;
    callState_ = CallState::Posted;
    callFailure_ = nullptr;
    if (!serving_)
        wakeWindowThread();
    changed_.notify_all();
    // A call the window's thread has begun is waited for even when abandoned meanwhile: it
    // still uses fn, which lives on this thread's stack.
    const auto over = [this] {
        return callState_ == CallState::Done || (abandoned_ && callState_ != CallState::Running);
    };
    if (!over()) {
        lock.unlock();
        watchFor(CallState::Done);
        lock.lock();
        changed_.wait(lock, over);
    }
    const bool ran = callState_ == CallState::Done;
    pendingCall_ = nullptr;
    callState_ = CallState::None;
    if (callFailure_)
        std::rethrow_exception(std::exchange(callFailure_, nullptr));
    return ran;
}

void WorkerThread::run() {
    try {
        body_();
    } catch (...) {
        // A body that fails ends its run as if it had returned.
    }
    if (onTerminate_) {
        try {
            // In a turn of the event loop of its own, as the run's end comes to the window.
            runOnWindowThread(onTerminate_, true);
        } catch (...) {
            // The handler's failure is the window's to show; the thread is done either way.
        }
    }
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

void WorkerThread::runPendingCall() {
    const auto serveUntil = std::chrono::steady_clock::now() + ServeTogether;
    std::unique_lock lock(mutex_);
    serving_ = true;
    for (bool first = true; std::chrono::steady_clock::now() < serveUntil; first = false) {
        if (callState_ != CallState::Posted) {
            lock.unlock();
            watchFor(CallState::Posted);
            lock.lock();
        }
        if (abandoned_ || callState_ != CallState::Posted || (pendingOwnTurn_ && !first))
            break;
        callState_ = CallState::Running;
        const std::function<void()>* call = pendingCall_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*call)();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        callFailure_ = std::move(failure);
        callState_ = CallState::Done;
        changed_.notify_all();
    }
    // A call posted from now on wakes the thread anew, and one left for its own turn does so now.
    serving_ = false;
    std::uint64_t wakeCount = 0;
    [[maybe_unused]] const auto drained = ::read(wakeFd_, &wakeCount, sizeof wakeCount);
    if (callState_ == CallState::Posted && !abandoned_)
        wakeWindowThread();
}

void WorkerThread::wakeWindowThread() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}
