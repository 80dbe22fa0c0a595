// SPDX-License-Identifier: MIT
#pragma once
// Program text: bytes in code page 932, as the window, the settings file, documents and the
// wire carry it. Only the toolkit layer turns it into the toolkit's Unicode.

#include <string>

using ByteText = std::string;
