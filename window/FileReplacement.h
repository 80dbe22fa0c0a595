// SPDX-License-Identifier: MIT
#pragma once
// Writing a whole file so that a failure never leaves it half-written: the bytes go to a
// temporary file beside it, which replaces the file only once everything reached the disk.
// Paths are in the platform's encoding. Uses no state but its own, so any thread may write.

#include <string>
#include <string_view>

enum class FileWriteStatus {
    Ok,
    // The file could not be created or replaced, also when its folder takes no new file.
    CannotCreate,
    // The bytes did not all reach the disk.
    WriteFailed,
};

class FileReplacement {
public:
    // Creates the temporary file. A link is followed: the file it leads to is replaced.
    explicit FileReplacement(const std::string& path);
    // Without commit(), the temporary file goes and the file stays as it was.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False when the temporary file could not be created (commit() then says CannotCreate).
    bool opened() const { return fd_ >= 0; }
    // Appends bytes; false once a write failed (commit() then says WriteFailed).
    bool write(std::string_view bytes);
    // Puts the bytes on the disk and the temporary file in the file's place.
    FileWriteStatus commit();

private:
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool failed_ = false;
};
