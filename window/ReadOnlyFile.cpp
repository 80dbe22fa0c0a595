// SPDX-License-Identifier: MIT
#include "window/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool isReadOnlyFile(const std::string& path) {
    struct stat status {};
    // A path that stat cannot reach, such as a missing file, counts as not read-only.
    if (::stat(path.c_str(), &status) != 0)
        return false;
    // Read-only when no write bit is set, or when the effective user lacks write access.
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}
