// SPDX-License-Identifier: MIT
#include "window/SharedSettings.h"

// Starts empty, so no extra header lines until one is assigned.
ByteText ExtraHeaders;
ByteText AppName = "Vostrelline";
