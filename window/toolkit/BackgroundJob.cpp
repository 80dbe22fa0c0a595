// SPDX-License-Identifier: MIT
#include "window/toolkit/BackgroundJob.h"

#include "window/toolkit/Toolkit.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

// The counter starts at zero and reads never block, so deliverReports can drain it even when a
// wake was already used up; close-on-exec keeps the descriptor out of child processes.
BackgroundJob::BackgroundJob(QObject* parent)
    : QObject(parent), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wakeFd_ < 0)
        throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
    // The notifier belongs to the constructing thread, so its activation, and with it
    // deliverReports, runs on that thread.
    wakeNotifier_ = std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read);
    connect(wakeNotifier_.get(), &QSocketNotifier::activated, this, [this] { deliverReports(); });
}

// Abandoning first means reports made while the thread finishes are dropped, not queued. The join
// waits for every queued piece, because runQueue returns only on an empty queue. The notifier goes
// before the descriptor is closed, so it never watches a closed descriptor.
BackgroundJob::~BackgroundJob() {
    abandon();
    if (thread_.joinable())
        thread_.join();
    wakeNotifier_.reset();
    ::close(wakeFd_);
}

// The running flag is read and cleared under the same lock as the queue, so work pushed here is
// either taken by the running thread or starts a new one, never left behind.
void BackgroundJob::post(Work work) {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    if (threadRunning_)
        return;
    // A thread that found the queue empty has left its loop and is only returning.
    if (thread_.joinable())
        thread_.join();
    // If the thread cannot be created, the work just pushed is taken back out, so the call queues
    // nothing.
    try {
        thread_ = std::thread([this] { runQueue(); });
    } catch (...) {
        queue_.pop_back();
        throw;
    }
    // Named before anyone can look, so that a thread list never misses it.
    ::pthread_setname_np(thread_.native_handle(), BackgroundJobThreadName);
    threadRunning_ = true;
}

void BackgroundJob::abandon() {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
}

void BackgroundJob::runQueue() {
    for (;;) {
        Work work;
        {
            const std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                threadRunning_ = false;
                return;
            }
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        Report report;
        // A throwing piece of work still yields a report: one that rethrows its failure on the
        // window's thread, where guarded shows it.
        try {
            report = work();
        } catch (...) {
            report = [failure = std::current_exception()] { std::rethrow_exception(failure); };
        }
        work = nullptr; // what it held goes here, not on the window's thread
        if (!report)
            continue;
        // The abandoned check and the push share the lock with abandon(), so no report is queued
        // once abandon() has returned.
        try {
            const std::lock_guard lock(mutex_);
            if (abandoned_)
                continue;
            reports_.push_back(std::move(report));
        } catch (...) {
            // No memory left even to tell the window: the work is done, its report lost.
            continue;
        }
        // Each queued report adds one to the descriptor's count, which wakes the notifier on the
        // window's thread.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    }
}

void BackgroundJob::deliverReports() {
    // One read resets the whole count to zero, and the loop then empties the queue, so one wake
    // may run several reports and a later wake may find none. Each report runs with the lock
    // released, so it may post more work.
    std::uint64_t wakeCount = 0;
    [[maybe_unused]] const auto drained = ::read(wakeFd_, &wakeCount, sizeof wakeCount);
    for (;;) {
        Report report;
        {
            const std::lock_guard lock(mutex_);
            if (abandoned_ || reports_.empty())
                return;
            report = std::move(reports_.front());
            reports_.pop_front();
        }
        toolkit::guarded(report);
    }
}
