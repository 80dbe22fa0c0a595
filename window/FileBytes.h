#pragma once
// Whole files as bytes, with failures told apart the way the window reports them.
// Paths are in the platform's encoding (UTF-8 file names on Linux).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

enum class FileWriteStatus {
    Ok,
    // Could not be created or emptied; an existing file is untouched.
    CannotCreate,
    // Created, but not all bytes reached it; the file may hold only a part.
    WriteFailed,
};

struct FileWrite {
    FileWriteStatus status = FileWriteStatus::Ok;
    int errorNumber = 0; // errno of the failure, 0 when Ok
};

// Creates the file or empties an existing one, then writes `bytes` as they are.
FileWrite writeFileBytes(const std::string& path, std::string_view bytes);
