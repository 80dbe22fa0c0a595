// SPDX-License-Identifier: MIT
// Any bytes as the settings file: the parse never fails, and what it hands to the start-up step
// keeps the shape that step relies on.

#include "window/Settings.h"
#include "window/TextLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// Complete lines, each ending in CR LF, with no other CR or LF.
bool isHeaderBlock(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            return false;
        }
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            return false;
        }
    }
    return text.empty() || text.ends_with("\r\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const Settings settings = parseSettings(file);

    for (const std::string& url : settings.urls) {
        const std::string_view entry = std::string_view(url).substr(url.starts_with('/') ? 1 : 0);
        require(entry.starts_with("http://"));
        require(url.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    }
    require(isHeaderBlock(settings.extraHeaders));
    require(settings.extraHeaders.find('\0') == std::string::npos);
    if (settings.proxy) {
        const std::string& proxy = *settings.proxy;
        require(!proxy.empty() && !isBlank(proxy.front()) && !isBlank(proxy.back()));
        require(proxy.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    }

    // The lines are all the parse sees: the same lines with other line ends say the same.
    // A NUL byte ends the text.
    std::string rejoined;
    for (const std::string_view line : splitLines(file.substr(0, file.find('\0')))) {
        rejoined += line;
        rejoined += "\n";
    }
    require(parseSettings(rejoined) == settings);

    if (const std::optional<std::int32_t> number = parseSettingsNumber(file)) {
        require(parseSettingsNumber(std::to_string(*number)) == number);
    }
    require(settingsPathFor(file).ends_with(".ini"));
    return 0;
}
