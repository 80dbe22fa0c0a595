// SPDX-License-Identifier: MIT
#include "window/FileBytes.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// Non-blocking, so that opening a FIFO without a peer fails or returns at once instead
// of waiting for one.
constexpr int commonFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

} // namespace

FileRead readFileBytes(const std::string& path, std::size_t sizeLimit) {
    FileRead result;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | commonFlags));
    if (!file.valid())
        return {FileReadStatus::CannotOpen, {}, errno};

    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return {FileReadStatus::CannotOpen, {}, errno};
    // Directories cannot be read, and devices such as /dev/zero never end.
    if (!S_ISREG(info.st_mode))
        return {FileReadStatus::CannotOpen, {}, S_ISDIR(info.st_mode) ? EISDIR : ENODEV};
    if (static_cast<std::uintmax_t>(info.st_size) > sizeLimit)
        return {FileReadStatus::TooLarge, {}, EFBIG};

    try {
        result.bytes.reserve(static_cast<std::size_t>(info.st_size));
    } catch (const std::exception&) {
        // The size is only a hint; running out of memory is caught while reading.
    }

    std::array<char, 64 * 1024> chunk{};
    try {
        for (;;) {
            const ssize_t count = ::read(file.get(), chunk.data(), chunk.size());
            if (count == 0)
                break;
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                result.status = FileReadStatus::ReadFailed;
                result.errorNumber = errno;
                break;
            }
            if (static_cast<std::size_t>(count) > sizeLimit - result.bytes.size())
                return {FileReadStatus::TooLarge, {}, EFBIG};
            result.bytes.append(chunk.data(), static_cast<std::size_t>(count));
        }
    } catch (const std::bad_alloc&) {
        result.status = FileReadStatus::ReadFailed;
        result.errorNumber = ENOMEM;
    } catch (const std::length_error&) {
        result.status = FileReadStatus::ReadFailed;
        result.errorNumber = EFBIG;
    }
    return result;
}
