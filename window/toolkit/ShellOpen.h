// SPDX-License-Identifier: MIT
#pragma once
// Handing a URL or file name to the desktop, which opens it with the program registered for it.

#include <QString>
#include <functional>

// The desktop's answer is not reported.
void openWithDesktop(const QString& target);

// Tests observe what would be handed over; an empty function restores the desktop.
void setDesktopOpener(std::function<void(const QString& target)> opener);
