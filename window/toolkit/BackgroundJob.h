// SPDX-License-Identifier: MIT
#pragma once
// Work that would hold the window (reading or writing a large file, giving a large text's
// memory back) runs on a thread of its own, one piece at a time in the order given; what it
// has to tell the window then runs on the window's thread. A report never reaches a window
// that is closing or gone: after abandon(), and from the destructor on, reports are dropped;
// the destructor lets the work queued end (a file being written is written whole) and leaves
// no thread behind.
//
// Work and reports pass between the threads under this object's own lock, and the window's
// thread is woken through a descriptor it watches, so the hand-over is visible to race checkers
// that cannot see inside the toolkit's event queue.

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QSocketNotifier;

// The operating system's name of the job's thread (at most 15 characters).
inline constexpr const char* BackgroundJobThreadName = "vostrelline-job";

class BackgroundJob : public QObject {
public:
    // Runs on the window's thread; a failure it throws goes to the error box.
    using Report = std::function<void()>;
    // Runs on the job's thread and returns its report, if any. A failure it throws is thrown
    // again by its report, on the window's thread. Its captures are released on the job's
    // thread.
    using Work = std::function<Report()>;

    // Create on the window's thread: reports are run on the creating thread. Throws
    // std::runtime_error when the system gives no descriptor to wake it with.
    explicit BackgroundJob(QObject* parent = nullptr);
    ~BackgroundJob() override;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Queues work behind what was posted before. Throws std::bad_alloc, queuing nothing.
    void post(Work work);
    // For the window when it closes: no report runs any more.
    void abandon();

private:
    void runQueue();
    void deliverReports();

    std::mutex mutex_;
    std::deque<Work> queue_;
    std::deque<Report> reports_;
    bool threadRunning_ = false;
    bool abandoned_ = false;
    std::thread thread_;
    int wakeFd_ = -1;
    std::unique_ptr<QSocketNotifier> wakeNotifier_;
};
