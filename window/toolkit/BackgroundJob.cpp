// SPDX-License-Identifier: MIT
#include "window/toolkit/BackgroundJob.h"

#include "window/toolkit/Toolkit.h"

#include <exception>
#include <pthread.h>
#include <utility>

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {}

BackgroundJob::~BackgroundJob() {
    abandon();
    if (thread_.joinable())
        thread_.join();
}

void BackgroundJob::post(Work work) {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    if (threadRunning_)
        return;
    // A thread that found the queue empty has left its loop and is only returning.
    if (thread_.joinable())
        thread_.join();
    try {
        thread_ = std::thread([this, stop = stop_.get_token()] {
            ::pthread_setname_np(::pthread_self(), BackgroundJobThreadName);
            runQueue(stop);
        });
    } catch (...) {
        queue_.pop_back();
        throw;
    }
    threadRunning_ = true;
}

void BackgroundJob::abandon() {
    {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    stop_.request_stop();
}

void BackgroundJob::runQueue(std::stop_token stop) {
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
        try {
            report = work(stop);
        } catch (...) {
            report = [failure = std::current_exception()] { std::rethrow_exception(failure); };
        }
        work = nullptr; // what it held goes here, not on the window's thread
        if (!report)
            continue;
        try {
            {
                const std::lock_guard lock(mutex_);
                if (abandoned_)
                    continue;
                reports_.push_back(std::move(report));
            }
            QMetaObject::invokeMethod(
                this, [this] { deliverReports(); }, Qt::QueuedConnection);
        } catch (...) {
            // No memory left even to tell the window: the work is done, its report lost.
        }
    }
}

void BackgroundJob::deliverReports() {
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
