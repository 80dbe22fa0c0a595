// SPDX-License-Identifier: MIT
#pragma once
// Finding and reading the settings file; which one is window/SettingsLocation.h's rule, what
// its bytes say window/Settings.h's.

#include "window/ByteText.h"

#include <QString>
#include <optional>

// The settings file to read now: beside the executable, else the user's or the system's
// configuration folder, the first that is there; nothing when none is.
std::optional<QString> chosenSettingsFile();

// The file's bytes; a missing file reads as empty. A file that is there but cannot be read,
// or is too large to be a settings file, throws the cannot-open error.
ByteText readSettingsFile(const QString& path);
