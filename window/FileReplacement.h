// SPDX-License-Identifier: MIT
#pragma once
// Writing a whole file so that a failure never leaves it half-written: the bytes go to a
// temporary file beside it, which replaces the file only once everything reached the disk.
// A save changes the text and nothing else of the file: it keeps its mode, owner and group,
// and a file with more than one name, or whose owner this process could not give the new one,
// has the new text copied into it in place once the temporary holds all of it on the disk.
// Paths are in the platform's encoding. Uses no state but its own, so any thread may write.

#include <string>
#include <string_view>

enum class FileWriteStatus {
    Ok,
    // The file could not be created or replaced, also when its folder takes no new file or
    // the file is read-only.
    CannotCreate,
    // The bytes did not all reach the disk.
    WriteFailed,
};

class FileReplacement {
public:
    // Creates the temporary file. A link is followed: the file it leads to is written.
    explicit FileReplacement(const std::string& path);
    // Without commit(), the temporary file goes and the file stays as it was.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False when the temporary file could not be created (commit() then says CannotCreate).
    bool opened() const { return fd_ >= 0; }
    // Appends bytes; false once a write failed (commit() then says WriteFailed).
    bool write(std::string_view bytes);
    // Puts the bytes on the disk and then into the file.
    FileWriteStatus commit();

private:
    FileWriteStatus replaceByRename();
    FileWriteStatus copyInPlace();

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool failed_ = false;
    // The file itself is rewritten rather than replaced by another.
    bool inPlace_ = false;
};
