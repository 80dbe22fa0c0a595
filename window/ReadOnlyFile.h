// SPDX-License-Identifier: MIT
#pragma once
// Which existing files the program refuses to write. Paths are in the platform's encoding.

#include <string>

// True for an existing file whose mode lets no one write it, or that the system would not let
// this process write. The mode counts for the superuser too, whom the system would let through:
// a file marked read-only stays as it is whoever saves. False when nothing is at the path.
bool isReadOnlyFile(const std::string& path);
