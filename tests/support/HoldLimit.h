// SPDX-License-Identifier: MIT
#pragma once
// The window's promise: no moment holds its event loop longer than a tenth of a second, and a
// cancel gives the window back as soon. Sanitizer builds run the program's own code several
// times slower.

#include <QtGlobal>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 HoldLimitMs = 400;
#else
inline constexpr qint64 HoldLimitMs = 100;
#endif
