// SPDX-License-Identifier: MIT
#pragma once
// How a URL is written into the URL box's history list.

#include <string>
#include <string_view>

// A leading "/" is kept in front; "http://" (letter case counts) is put in front of
// the rest when it does not already start with it.
std::string historyEntry(std::string_view url);
