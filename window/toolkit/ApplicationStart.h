// SPDX-License-Identifier: MIT
#pragma once
// Creating the application object, which connects to the display. Without a display Qt would
// end the program with its own abort and a page of advice; the program says why in one line
// instead and ends with exit code 1.

#include <QApplication>
#include <memory>

// The application object, connected to its display. Qt's messages while it connects are held
// back and given out afterwards; when no display can be reached, none of them is: the one line
// goes to standard error and the process ends with exit code 1, without unwinding.
std::unique_ptr<QApplication> startApplication(int& argc, char** argv);
