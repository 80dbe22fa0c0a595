#pragma once
// Writing a whole file so that a failure never leaves it half-written: the bytes go to a
// temporary file beside it, which replaces the file only once everything reached the disk.

#include "window/FileBytes.h"

#include <QString>
#include <string_view>

// CannotCreate: the file could not be created or replaced, also when its folder takes no new
// file. WriteFailed: the bytes did not all reach the disk. Either way an existing file keeps
// its previous content.
FileWriteStatus replaceFileBytes(const QString& path, std::string_view bytes);
