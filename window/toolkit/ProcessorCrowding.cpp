// SPDX-License-Identifier: MIT
#include "window/toolkit/ProcessorCrowding.h"

#include <charconv>
#include <fcntl.h>
#include <sched.h>
#include <string_view>
#include <unistd.h>

namespace {

int usableProcessors() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    return ::sched_getaffinity(0, sizeof processors, &processors) == 0 ? CPU_COUNT(&processors) : 1;
}

} // namespace

ProcessorCrowding::ProcessorCrowding()
    : processors_(usableProcessors()), loadFile_(::open("/proc/loadavg", O_RDONLY | O_CLOEXEC)) {}

ProcessorCrowding::~ProcessorCrowding() {
    if (loadFile_ >= 0)
        ::close(loadFile_);
}

bool ProcessorCrowding::crowded() {
    if (processors_ <= 1)
        return true;
    const Clock::rep now = Clock::now().time_since_epoch().count();
    Clock::rep next = nextCheck_.load(std::memory_order_relaxed);
    // One thread reads the count; the others meanwhile go by the last reading.
    if (now < next ||
        !nextCheck_.compare_exchange_strong(next, now + Clock::duration(CheckEvery).count(),
                                            std::memory_order_relaxed))
        return crowded_.load(std::memory_order_relaxed);
    // The asking thread is one of those counted.
    const bool crowdedNow = runnableThreads() > processors_;
    crowded_.store(crowdedNow, std::memory_order_relaxed);
    return crowdedNow;
}

void ProcessorCrowding::keptOff() {
    crowded_.store(true, std::memory_order_relaxed);
    nextCheck_.store((Clock::now() + KeptOffFor).time_since_epoch().count(),
                     std::memory_order_relaxed);
}

// The fourth field of "0.52 0.58 0.59 3/467 12345": threads ready to run, of all threads.
// 0 when it cannot be read: only being kept off the processor shows crowding then.
int ProcessorCrowding::runnableThreads() const {
    char text[128];
    const ssize_t length = loadFile_ < 0 ? -1 : ::pread(loadFile_, text, sizeof text, 0);
    if (length <= 0)
        return 0;
    std::string_view fields(text, static_cast<std::size_t>(length));
    for (int skip = 0; skip < 3; ++skip) {
        const std::size_t space = fields.find(' ');
        if (space == std::string_view::npos)
            return 0;
        fields.remove_prefix(space + 1);
    }
    int runnable = 0;
    const auto [end, error] =
        std::from_chars(fields.data(), fields.data() + fields.size(), runnable);
    return error == std::errc() && end != fields.data() + fields.size() && *end == '/' ? runnable
                                                                                       : 0;
}
