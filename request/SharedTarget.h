// SPDX-License-Identifier: MIT
#pragma once
// Where the next request goes; written only by the target parse, on the window's thread.

#include <cstdint>
#include <string>

extern std::string ServerHost;
extern std::uint16_t ServerPort;
extern std::string RequestTarget;
