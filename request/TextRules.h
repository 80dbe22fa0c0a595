// SPDX-License-Identifier: MIT
#pragma once
// Byte rules of program text shared by the request and settings parses. Bytes from 0x80 up are
// code page 932 text: never a blank, never a control byte and never a letter.

#include <string>
#include <string_view>

// Removes every leading and trailing byte <= 32 (blanks and control bytes).
std::string_view trimControls(std::string_view text);

// Removes only the leading ones.
std::string_view trimLeadingControls(std::string_view text);

// Folds ASCII letters only: the locale must not decide what matches a scheme or a key.
char asciiLower(char c);

// The text with every capital letter made small, so that two texts that differ only in letter
// case fold alike: ASCII letters and code page 932's full-width Latin, Greek and Cyrillic
// letters. A double-byte character is never taken apart: its second byte may be an ASCII
// letter's code, which stays as it is.
std::string foldLetterCase(std::string_view text);
