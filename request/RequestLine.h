// SPDX-License-Identifier: MIT
#pragma once
// The request line: method, one blank, target and the optional version part.

#include <cstdint>
#include <string>
#include <string_view>

struct RequestChoice {
    std::string_view method;  // text of the selected rgrRequest item
    std::string_view version; // text of the selected rgrVersion item
    bool versionIsFirst;      // rgrVersion item 0 (0.9) selected
    std::int32_t http09Suffix;
};

// Empty when serverPresent is false. Never holds CR or LF: the target counts up to its first
// line break.
std::string composeRequestLine(const RequestChoice& choice, std::string_view target,
                               bool serverPresent);
