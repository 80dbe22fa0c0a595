// SPDX-License-Identifier: MIT
#pragma once
// Finding and reading the settings file beside the executable; what its bytes say is
// window/Settings.h's part.

#include "window/ByteText.h"

#include <QString>

// The settings file of the executable at `executable`.
QString settingsFileOf(const QString& executable);

// The file's bytes; a missing file reads as empty. A file that is there but cannot be read,
// or is too large to be a settings file, throws the cannot-open error.
ByteText readSettingsFile(const QString& path);
