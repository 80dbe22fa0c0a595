// SPDX-License-Identifier: MIT
#pragma once
// Whether the processors this process may use are all taken: more threads of the whole system
// are ready to run than there are such processors, or a thread of ours was just kept off its
// processor. A thread that waits for another by watching a value then takes a processor from
// someone who needs it, perhaps the very thread it waits for, and should sleep instead.

#include <atomic>
#include <chrono>

class ProcessorCrowding {
public:
    ProcessorCrowding();
    ~ProcessorCrowding();
    ProcessorCrowding(const ProcessorCrowding&) = delete;
    ProcessorCrowding& operator=(const ProcessorCrowding&) = delete;

    // Cheap enough to ask before every wait: the system's count is read at most once per
    // CheckEvery. Always true with a single processor. Any thread may ask.
    bool crowded();

    // The calling thread has just been kept off its processor for a while: crowded until
    // KeptOffFor has passed.
    void keptOff();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto CheckEvery = std::chrono::milliseconds(1);
    static constexpr auto KeptOffFor = std::chrono::milliseconds(20);

    int runnableThreads() const;

    const int processors_;
    // The system's count of threads ready to run, kept open to be read again cheaply.
    const int loadFile_;
    std::atomic<bool> crowded_ = false;
    std::atomic<Clock::rep> nextCheck_ = 0;
};
