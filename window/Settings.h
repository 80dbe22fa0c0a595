// SPDX-License-Identifier: MIT
#pragma once
// The settings file beside the executable: its name and what its bytes say.
// Plain functions, so the start-up step only has to apply the result.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The executable's path with its extension replaced by ".ini". The extension starts at
// the last "." that no "/", "\" or ":" follows; without one, ".ini" is appended.
std::string settingsPathFor(std::string_view executablePath);

// A settings number: optional sign and decimal digits within the signed 32-bit range.
// Anything else, including an empty text, is not a number.
std::optional<std::int32_t> parseSettingsNumber(std::string_view text);

// What the file asks for, in the order the start-up step applies it. Absent members
// leave the window as it is.
struct Settings {
    // History entries ("http://" put in front where missing), file order. Each goes to
    // the top of the URL list unless the list holds it already, letter case ignored.
    std::vector<std::string> urls;
    // Typed into the proxy box; the HTTP/0.9 flag then becomes 1.
    std::optional<std::string> proxy;
    // Overrides the flag left by `proxy`.
    std::optional<std::int32_t> http09;
    // Geometry, not-a-number fallbacks already applied. `left` or `top` ends the centring.
    std::optional<std::int32_t> left;
    std::optional<std::int32_t> top;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    // Run the toggling hide-buttons command once.
    bool hideButtons = false;
    // Complete header lines, each ending in CR LF; replaces the previous ones.
    std::string extraHeaders;

    bool operator==(const Settings&) const = default;
};

// Never fails: unknown keys, malformed lines and binary noise are skipped, and the time
// taken grows linearly with the size of the file.
Settings parseSettings(std::string_view fileBytes);
