#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails when a C++ source differs from what the checked-in .clang-format makes of it.
# With --fix, formats them in place instead.
set -eu
cd "$(dirname "$0")/.."
files="$(git ls-files '*.cpp' '*.h')"
if [ "${1:-}" = --fix ]; then
    echo "$files" | xargs clang-format -i
    exit 0
fi
echo "$files" | xargs clang-format --dry-run --Werror
