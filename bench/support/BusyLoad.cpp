// SPDX-License-Identifier: MIT
#include "BusyLoad.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Forks `processes` children that each spin forever; a failed fork prints the error and exits with
// status 1.
BusyLoad::BusyLoad(int processes) {
    const pid_t starter = ::getpid();
    for (int i = 0; i < processes; ++i) {
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("fork");
            std::exit(1);
        }
        if (pid == 0) {
            // Only system calls from here: the starter may have had other threads.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the starter ended before the death signal was armed, the child now has another
            // parent and leaves at once.
            if (::getppid() != starter)
                ::_exit(0);
            volatile unsigned long spins = 0;
            for (;;)
                spins = spins + 1;
        }
        processes_.push_back(pid);
    }
}

// Kills each child and waits for it, so none is left running or unreaped.
BusyLoad::~BusyLoad() {
    for (const pid_t pid : processes_) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}
