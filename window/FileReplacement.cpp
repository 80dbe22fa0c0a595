// SPDX-License-Identifier: MIT
#include "window/FileReplacement.h"

#include "window/ReadOnlyFile.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string randomSuffix() {
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
        value =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix(".");
    for (int i = 0; i < 8; ++i, value /= 36)
        suffix += digits[value % 36];
    return suffix;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

} // namespace

FileReplacement::FileReplacement(const std::string& path) : target_(path) {
    std::array<char, PATH_MAX> resolved{};
    if (::realpath(path.c_str(), resolved.data()) != nullptr)
        target_ = resolved.data();
    // A read-only file, or a folder, is neither replaced nor written.
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || isReadOnlyFile(target_)))
        return;
    // Created as a new file would be (the mode under the umask); readable, so that its bytes
    // can be copied into the file when it is written in place.
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temporary_ = target_ + randomSuffix();
        fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        temporary_.clear();
        return;
    }
    if (!exists)
        return;
    // Owner and group first: giving them clears the set-user and set-group bits of the mode.
    const bool ownerKept = ::fchown(fd_, existing.st_uid, existing.st_gid) == 0;
    ::fchmod(fd_, existing.st_mode & 07777);
    // Replacing a file with another name would leave that name with the old text.
    inPlace_ = existing.st_nlink > 1 || !ownerKept;
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

bool FileReplacement::write(std::string_view bytes) {
    while (!failed_ && fd_ >= 0 && !bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            failed_ = true;
        else
            bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return !failed_ && fd_ >= 0;
}

FileWriteStatus FileReplacement::commit() {
    if (fd_ < 0)
        return FileWriteStatus::CannotCreate;
    if (failed_ || ::fsync(fd_) != 0)
        return FileWriteStatus::WriteFailed;
    return inPlace_ ? copyInPlace() : replaceByRename();
}

FileWriteStatus FileReplacement::replaceByRename() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return FileWriteStatus::WriteFailed;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return FileWriteStatus::CannotCreate;
    temporary_.clear();
    // The new name should outlast a crash as well as the bytes.
    const int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return FileWriteStatus::Ok;
}

// The whole new text is on the disk beside the file before the file's own bytes change, so
// that only a failure from here on can leave the file part old, part new.
FileWriteStatus FileReplacement::copyInPlace() {
    const int out = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (out < 0)
        return FileWriteStatus::CannotCreate;
    std::array<char, 65536> buffer{};
    off_t offset = 0;
    bool ok = true;
    while (ok) {
        const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = writeAll(out, {buffer.data(), static_cast<std::size_t>(got)}, offset);
        offset += got;
    }
    ok = ok && ::ftruncate(out, offset) == 0 && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    return ok ? FileWriteStatus::Ok : FileWriteStatus::WriteFailed;
}
