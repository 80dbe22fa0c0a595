// SPDX-License-Identifier: MIT
#include "window/TextLines.h"

std::optional<std::string_view> takeLine(std::string_view& rest) {
    // Ending on empty means a trailing break gives no empty last line: "a\n" yields only "a".
    if (rest.empty())
        return std::nullopt;
    const std::size_t end = rest.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        const std::string_view line = rest;
        rest = {};
        return line;
    }
    const std::string_view line = rest.substr(0, end);
    // CR LF is taken as one terminator, but LF CR is not: "a\r\nb" gives "a", "b", while "a\n\rb"
    // gives "a", "", "b".
    const std::size_t terminatorLength = rest.substr(end).starts_with("\r\n") ? 2 : 1;
    rest.remove_prefix(end + terminatorLength);
    return line;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (const auto line = takeLine(text))
        lines.push_back(*line);
    return lines;
}
