// SPDX-License-Identifier: MIT
#pragma once
// Finding and reading the settings file; which one is window/SettingsLocation.h's rule, what of
// it is read window/SettingsRead.h's, what its bytes say window/Settings.h's.

#include "window/ByteText.h"

// The bytes of the settings file to read now: beside the executable, else in the user's or the
// system's configuration folder, the first there that can be read. Empty when none can: a
// missing or unreadable file is no error, every key then counts as absent. A file whose reading
// fails part-way throws the cannot-open error.
ByteText settingsFileBytes();
