// SPDX-License-Identifier: MIT
#include "window/SettingsLocation.h"

#include "window/Settings.h"

#include <vector>

namespace {

constexpr std::string_view fileInFolder = "vostrelline/vostrelline.ini";

// Only a leading '/' counts, so an empty or unset variable is never absolute.
bool isAbsolute(std::string_view path) {
    return path.starts_with('/');
}

std::string joined(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // This keeps the slash from being doubled: "/home/u/" and "/home/u" both give
    // "/home/u/.config".
    if (!path.ends_with('/'))
        path += '/';
    path += name;
    return path;
}

std::string inFolder(std::string_view folder) {
    return joined(folder, fileInFolder);
}

std::vector<std::string> candidates(const SettingsPlaces& places) {
    std::vector<std::string> paths;
    if (!places.executable.empty())
        paths.push_back(settingsPathFor(places.executable));
    // An absolute XDG_CONFIG_HOME wins, and HOME is used only otherwise. When neither is absolute,
    // there is no user candidate.
    if (isAbsolute(places.xdgConfigHome))
        paths.push_back(inFolder(places.xdgConfigHome));
    else if (isAbsolute(places.home))
        paths.push_back(inFolder(joined(places.home, ".config")));
    // Only an empty XDG_CONFIG_DIRS falls back to /etc/xdg. A value that holds only relative
    // folders gives no system candidate.
    if (places.xdgConfigDirs.empty()) {
        paths.push_back(inFolder("/etc/xdg"));
        return paths;
    }
    std::string_view rest = places.xdgConfigDirs;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (isAbsolute(folder))
            paths.push_back(inFolder(folder));
        // Empty fields fail isAbsolute and are skipped, so "/a::/b" yields /a, then /b.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return paths;
}

} // namespace

std::optional<std::string>
chooseSettingsFile(const SettingsPlaces& places,
                   const std::function<bool(const std::string&)>& isThere) {
    // All candidates are built first. isThere is then called in order only until it first returns
    // true.
    for (std::string& path : candidates(places))
        if (isThere(path))
            return std::move(path);
    return std::nullopt;
}
