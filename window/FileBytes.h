// SPDX-License-Identifier: MIT
#pragma once
// Reading whole files as bytes, with failures told apart the way the window reports them.
// Paths are in the platform's encoding (UTF-8 file names on Linux).

#include <cstddef>
#include <cstdint>
#include <span>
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
    // There was no memory left to hold the bytes.
    OutOfMemory,
};

struct FileRead {
    FileReadStatus status = FileReadStatus::Ok;
    std::string bytes;
    int errorNumber = 0; // errno of the failure, 0 when Ok
};

// Never blocks on special files and never reads a device: only regular files open. A file of
// more than sizeLimit bytes is refused.
FileRead readFileBytes(const std::string& path, std::size_t sizeLimit = SIZE_MAX);

// A file opened for reading by the rules above, read a slice at a time by whoever keeps its
// bytes.
class ReadableFile {
public:
    ReadableFile(const std::string& path, std::size_t sizeLimit);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    // Ok while there is nothing to report.
    FileReadStatus status() const { return status_; }
    int errorNumber() const { return errorNumber_; }
    // The size the file had when it was opened.
    std::size_t size() const { return size_; }

    // The next bytes, read into `buffer`; empty at the end and after a failure, which status()
    // then tells (TooLarge once the file grew past the limit).
    std::string_view read(std::span<char> buffer);

private:
    void fail(FileReadStatus status, int errorNumber);

    int fd_ = -1;
    FileReadStatus status_ = FileReadStatus::Ok;
    int errorNumber_ = 0;
    std::size_t size_ = 0;
    std::size_t sizeLimit_ = 0;
    std::size_t read_ = 0;
};
