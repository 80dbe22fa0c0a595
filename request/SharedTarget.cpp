// SPDX-License-Identifier: MIT
#include "request/SharedTarget.h"

// Written together by one parse; the port reads 0 before the first.
std::string ServerHost;
std::uint16_t ServerPort = 0;
std::string RequestTarget;
