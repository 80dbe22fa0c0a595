#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the checked-in .clang-tidy over the program's sources (not the tests, to keep CI short)
# with the compile commands of the build folder given; fails on any finding.
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
git ls-files 'request/*.cpp' 'transfer/*.cpp' 'window/*.cpp' |
    xargs run-clang-tidy -p "$build" -quiet -j"$(nproc)" >"$build/clang-tidy.log" 2>&1 || {
    sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E -A4 'error:|warning:' | head -n 200
    echo "clang-tidy found faults; see $build/clang-tidy.log"
    exit 1
}
