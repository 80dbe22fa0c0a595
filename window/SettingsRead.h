// SPDX-License-Identifier: MIT
#pragma once
// What of a settings file is read, and when it counts as not there at all.

#include "window/FileBytes.h"

#include <cstddef>
#include <string>

// Far more than anyone writes by hand. Only this much of a longer file is read, so that a huge
// file costs no more memory or time at every start and New than a settings file does.
inline constexpr std::size_t settingsReadLimit = 1024 * 1024;

// The bytes the settings are taken from:
// - CannotOpen: missing, not permitted, or no regular file (a folder, a pipe, a device). Then
//   every key counts as absent, and nothing is reported.
// - Ok: the whole file; of a longer one, the lines that end within its first settingsReadLimit
//   bytes, so that a line cut at the limit is dropped rather than its value taken half.
// - ReadFailed: opened, but reading failed part-way; nothing is kept.
FileRead readSettingsFile(const std::string& path);
