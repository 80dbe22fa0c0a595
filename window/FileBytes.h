// SPDX-License-Identifier: MIT
#pragma once
// Reading whole files as bytes, with failures told apart the way the window reports them.
// Paths are in the platform's encoding (UTF-8 file names on Linux).

#include <cstddef>
#include <cstdint>
#include <string>

enum class FileReadStatus {
    Ok,
    // Missing, not permitted, or not a regular file: nothing was read.
    CannotOpen,
    // Larger than the reader takes: refused before its bytes are held (or once it grew past
    // that while being read).
    TooLarge,
    // Opened, but reading failed part-way; `bytes` holds what came before the failure.
    ReadFailed,
};

struct FileRead {
    FileReadStatus status = FileReadStatus::Ok;
    std::string bytes;
    int errorNumber = 0; // errno of the failure, 0 when Ok
};

// Never blocks on special files and never reads a device: only regular files open. A file of
// more than sizeLimit bytes is refused.
FileRead readFileBytes(const std::string& path, std::size_t sizeLimit = SIZE_MAX);
