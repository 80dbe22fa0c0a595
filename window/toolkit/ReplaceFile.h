#pragma once
// Writing a whole file so that a failure never leaves it half-written: the bytes go to a
// temporary file beside it, which replaces the file only once everything reached the disk.

#include <QString>
#include <string_view>

enum class FileWriteStatus {
    Ok,
    // The file could not be created or replaced.
    CannotCreate,
    // The bytes did not all reach the disk.
    WriteFailed,
};

// Whichever the failure, an existing file keeps its previous content, except where
// the folder forbids new files and the file itself had to be written in place.
FileWriteStatus replaceFileBytes(const QString& path, std::string_view bytes);
