// SPDX-License-Identifier: MIT
#pragma once
// Waiting until another thread has got somewhere, instead of sleeping for a time that is too
// long on a quiet machine and too short on a loaded one. Where it sleeps comes from /proc.

#include <chrono>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <thread>

// Polls `condition` until it holds or `timeout` has passed; true when it held. Serves no event
// loop.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether the thread `task` (its entry in /proc/self/task) sleeps inside system call `number`.
// A thread already woken but not yet running again does not count.
inline bool sleepsInCall(const std::string& task, long number) {
    const std::string directory = "/proc/self/task/" + task;
    std::ifstream stat(directory + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the name, which is in parentheses and may hold anything.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= line.size() || line[nameEnd + 2] != 'S')
        return false;
    std::ifstream call(directory + "/syscall");
    long current = -1; // the file says "running" while the thread runs
    call >> current;
    return current == number;
}

// The wait of a blocked socket call.
inline bool sleepsInPoll(const std::string& task) {
#ifdef SYS_poll
    if (sleepsInCall(task, SYS_poll))
        return true;
#endif
    return sleepsInCall(task, SYS_ppoll);
}

// A lock or condition wait, such as a worker waiting for the window to run its call.
inline bool sleepsInLockWait(const std::string& task) {
    return sleepsInCall(task, SYS_futex);
}
