// SPDX-License-Identifier: MIT
#pragma once
// Which settings file is read: the one beside the executable as ever, else the user's, else the
// system's, in the desktop's usual configuration folders. Plain values in, so the choice is the
// same rule at start-up and on New, tested without a file system.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Where to look, as the process finds it. Paths are the file system's bytes; an empty value
// stands for an unset variable as well.
struct SettingsPlaces {
    std::string_view executable;    // the running program's own path; empty when unknown
    std::string_view home;          // HOME
    std::string_view xdgConfigHome; // XDG_CONFIG_HOME
    std::string_view xdgConfigDirs; // XDG_CONFIG_DIRS, folders separated by ":"
};

// The first of these that `isThere` finds, or nothing:
// 1. the executable's path with its extension replaced by ".ini";
// 2. XDG_CONFIG_HOME (not an absolute path: HOME/.config) + "/vostrelline/vostrelline.ini";
// 3. each absolute folder of XDG_CONFIG_DIRS (none given: /etc/xdg), in order, + the same.
// A relative folder would be read from wherever the program happened to start, so none is used.
std::optional<std::string>
chooseSettingsFile(const SettingsPlaces& places,
                   const std::function<bool(const std::string&)>& isThere);
