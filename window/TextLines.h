// SPDX-License-Identifier: MIT
#pragma once
// The one line rule of program text: CR LF, a lone CR and a lone LF each end a line.

#include <optional>
#include <string_view>
#include <vector>

// Takes the next line off the front of `rest`; the terminator is not part of it. A last line
// without terminator counts only when not empty. Returns nothing once no line is left.
std::optional<std::string_view> takeLine(std::string_view& rest);

// All lines of the text; a break at the very end gives no empty last line.
std::vector<std::string_view> splitLines(std::string_view text);
