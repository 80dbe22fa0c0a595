// SPDX-License-Identifier: MIT
#pragma once
// Root reads a file whatever its mode says. While an ActingAsNobody lives, the process acts as
// the user "nobody", for whom the mode counts, and so a file of mode 000 really cannot be read;
// for any other user it changes nothing. Only the effective ids change, so root comes back.

#include <cerrno>
#include <cstring>
#include <exception>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

class ActingAsNobody {
public:
    ActingAsNobody() {
        if (::geteuid() != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const gid_t gid = nobody ? nobody->pw_gid : 65534;
        savedGroup_ = ::getegid();
        if (::setegid(gid) != 0 || ::seteuid(uid) != 0)
            throw std::runtime_error(std::string("cannot act as nobody: ") + std::strerror(errno));
        acting_ = true;
    }
    ~ActingAsNobody() {
        if (!acting_)
            return;
        // Back to root first: only root may take its group back.
        if (::seteuid(0) != 0 || ::setegid(savedGroup_) != 0)
            std::terminate();
        // A change of user made the process undumpable, which would keep debuggers and the
        // leak checker's tracer out of it.
        ::prctl(PR_SET_DUMPABLE, 1);
    }
    ActingAsNobody(const ActingAsNobody&) = delete;
    ActingAsNobody& operator=(const ActingAsNobody&) = delete;

private:
    bool acting_ = false;
    gid_t savedGroup_ = 0;
};
