// SPDX-License-Identifier: MIT
#pragma once
// Writing a whole file so that a failure never leaves it half-written: the bytes go to a
// temporary file beside it, which replaces the file only once everything reached the disk.

#include <QString>
#include <string_view>

enum class FileWriteStatus {
    Ok,
    // The file could not be created or replaced, also when its folder takes no new file.
    CannotCreate,
    // The bytes did not all reach the disk.
    WriteFailed,
};

// Whichever the failure, an existing file keeps its previous content.
FileWriteStatus replaceFileBytes(const QString& path, std::string_view bytes);
