// SPDX-License-Identifier: MIT
#pragma once
// Program-wide texts set at start.

#include "window/ByteText.h"

// Complete header lines, each ending in CR LF, sent after the request line with version 1.0.
extern ByteText ExtraHeaders;

// The product name: the right-hand part of the window title.
extern ByteText AppName;
