// SPDX-License-Identifier: MIT
#include "window/FileBytes.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

ReadableFile::ReadableFile(const std::string& path, std::size_t sizeLimit) : sizeLimit_(sizeLimit) {
    // Non-blocking, so that opening a FIFO without a peer fails or returns at once instead
    // of waiting for one.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
        fail(FileReadStatus::CannotOpen, errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        fail(FileReadStatus::CannotOpen, errno);
        return;
    }
    // Directories cannot be read, and devices such as /dev/zero never end.
    if (!S_ISREG(info.st_mode)) {
        fail(FileReadStatus::CannotOpen, S_ISDIR(info.st_mode) ? EISDIR : ENODEV);
        return;
    }
    // The size at open time is checked here. read() checks the limit again because the file can
    // grow while it is being read.
    if (static_cast<std::uintmax_t>(info.st_size) > sizeLimit) {
        fail(FileReadStatus::TooLarge, EFBIG);
        return;
    }
    size_ = static_cast<std::size_t>(info.st_size);
}

ReadableFile::~ReadableFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

void ReadableFile::fail(FileReadStatus status, int errorNumber) {
    status_ = status;
    errorNumber_ = errorNumber;
}

// After any failure this returns empty at once, so callers read until an empty slice and then
// consult status().
std::string_view ReadableFile::read(std::span<char> buffer) {
    if (status_ != FileReadStatus::Ok)
        return {};
    for (;;) {
        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried rather than reported.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            fail(FileReadStatus::ReadFailed, errno);
            return {};
        }
        const auto got = static_cast<std::size_t>(count);
        // Subtracting avoids overflowing read_ + got; read_ never exceeds sizeLimit_. With a limit
        // of 100, 90 already read and 20 more returned, 20 > 10 gives TooLarge.
        if (got > sizeLimit_ - read_) {
            fail(FileReadStatus::TooLarge, EFBIG);
            return {};
        }
        read_ += got;
        return {buffer.data(), got};
    }
}

FileRead readFileBytes(const std::string& path, std::size_t sizeLimit) {
    ReadableFile file(path, sizeLimit);
    if (file.status() != FileReadStatus::Ok)
        return {file.status(), {}, file.errorNumber()};

    FileRead result;
    try {
        result.bytes.reserve(file.size());
    } catch (const std::exception&) {
        // The size is only a hint; running out of memory is caught while reading.
    }

    // 64 KiB, reused for every read.
    std::array<char, 64 * 1024> chunk{};
    try {
        while (true) {
            const std::string_view slice = file.read(chunk);
            if (slice.empty())
                break;
            result.bytes.append(slice);
        }
    } catch (const std::bad_alloc&) {
        return {FileReadStatus::OutOfMemory, {}, ENOMEM};
    }
    // TooLarge returns no bytes, while ReadFailed keeps the bytes read before the failure.
    if (file.status() == FileReadStatus::TooLarge)
        return {FileReadStatus::TooLarge, {}, EFBIG};
    result.status = file.status();
    result.errorNumber = file.errorNumber();
    return result;
}
