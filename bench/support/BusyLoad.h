// SPDX-License-Identifier: MIT
#pragma once
// Processes that keep processors busy beside a measurement, as other programs on a loaded
// machine do. They end with this object, or with the process that started them.

#include <sys/types.h>
#include <vector>

class BusyLoad {
public:
    explicit BusyLoad(int processes);
    ~BusyLoad();
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

private:
    std::vector<pid_t> processes_;
};
