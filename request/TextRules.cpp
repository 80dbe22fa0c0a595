// SPDX-License-Identifier: MIT
#include "request/TextRules.h"

#include <algorithm>
#include <iterator>

namespace {

bool isControlOrBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::string_view trimControls(std::string_view text) {
    text = trimLeadingControls(text);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isControlOrBlank).base();
    return text.substr(0, static_cast<std::size_t>(last - text.begin()));
}

std::string_view trimLeadingControls(std::string_view text) {
    const auto first = std::find_if_not(text.begin(), text.end(), isControlOrBlank);
    return text.substr(static_cast<std::size_t>(first - text.begin()));
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
