// SPDX-License-Identifier: MIT
#pragma once
// A thread object for work that must report to the window: the body runs on its own thread and
// reaches the window only through run-and-wait calls, which run on the window's thread while
// the body waits.
//
// The window's thread is woken through a descriptor it watches and serves calls that follow one
// another closely in one turn. Each side watches for the other for a moment before it sleeps,
// but only while a processor is free for that. Every value handed between the threads passes under
// this object's own lock, so the hand-over is visible to race checkers that cannot see inside the
// toolkit's event queue.

#include "window/toolkit/ProcessorCrowding.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The operating system's name of every worker thread (at most 15 characters).
inline constexpr const char* WorkerThreadName = "vostrelline-run";

class QSocketNotifier;

class WorkerThread {
public:
    // Create on the window's thread: run-and-wait calls are delivered to the creating thread.
    // The body runs on the thread once start() is called. An owner whose body uses the owner's
    // other members declares this object after them: it is then destroyed first, and its
    // destruction ends the body before those members go.
    explicit WorkerThread(std::function<void()> body);
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    // Abandons and joins a body that is still running.
    ~WorkerThread();

    // Run on the window's thread once the body has returned, unless abandoned by then.
    // Attach it before start().
    void setOnTerminate(std::function<void()> handler);

    // Starts the body; once started, a second call does nothing.
    void start();

    // For the window when it goes away: a pending run-and-wait call and every later one return
    // at once without running, and the end-of-run handler is not run. A call the window's
    // thread has begun still runs to its end, and the body waits for it.
    void abandon();
    bool isAbandoned() const;

    // Waits until the body and its end-of-run handler are done. Never call it from inside a
    // run-and-wait call of this object.
    void join();

    // The body has returned and the end-of-run handler is done (or will never run).
    bool finished() const;

    // For the body: runs fn on the window's thread and waits for it. False, without running
    // fn, once the object has been abandoned. A failure of fn is thrown again here.
    bool Synchronize(const std::function<void()>& fn);

private:
    enum class CallState { None, Posted, Running, Done };

    void run();
    bool runOnWindowThread(const std::function<void()>& fn, bool ownTurn);
    void runPendingCall();
    void wakeWindowThread() const;
    // Watches the call state without the lock until it is `wanted`, for a moment at most, and
    // only while the processors are not crowded.
    void watchFor(CallState wanted);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* pendingCall_ = nullptr;
    // The pending call is not served in a turn with calls before it.
    bool pendingOwnTurn_ = false;
    // Changed under the lock; read without it only to watch for a change before waiting.
    std::atomic<CallState> callState_ = CallState::None;
    std::exception_ptr callFailure_;
    bool abandoned_ = false;
    bool finished_ = false;
    // The window's thread is serving calls and watches for the next one: no need to wake it.
    bool serving_ = false;
    ProcessorCrowding crowding_;

    std::function<void()> body_;
    std::function<void()> onTerminate_;
    std::thread::id windowThread_;
    int wakeFd_ = -1;
    std::unique_ptr<QSocketNotifier> wakeNotifier_;
    std::thread thread_;
};
