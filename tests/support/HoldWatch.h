// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// Watches the event loop from inside it: the longest time between two of its ticks is the
// longest the loop was held.
class HoldWatch {
public:
    HoldWatch() {
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(2);
        QObject::connect(&ticker_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
        sinceTick_.start();
        ticker_.start();
    }
    qint64 longestMs() const { return std::max(longest_, sinceTick_.elapsed()); }

private:
    QTimer ticker_;
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
};
