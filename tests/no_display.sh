#!/bin/sh
# SPDX-License-Identifier: MIT
# The program started where no display answers: one line on standard error saying so, nothing
# on standard output, exit code 1 (not Qt's abort).
#     no_display.sh PROGRAM
set -u
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"

# An X display number nobody serves.
n=99
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

failures=0
check() {
    what="$1"
    shift
    env "$@" "$program" >"$work/out" 2>"$work/err" </dev/null
    code=$?
    lines="$(wc -l <"$work/err")"
    if [ "$code" -eq 1 ] && [ "$lines" -eq 1 ] && [ ! -s "$work/out" ] &&
        grep -q '^vostrelline: no display' "$work/err"; then
        echo "PASS $what: $(cat "$work/err")"
    else
        echo "FAIL $what: exit code $code, $lines lines on standard error:"
        sed 's/^/    /' "$work/err" "$work/out"
        failures=$((failures + 1))
    fi
}

check "no display at all" -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
check "X11 display :$n that does not answer" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$n"
check "X11 asked for, no display" -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb
check "Wayland display that does not answer" -u DISPLAY QT_QPA_PLATFORM=wayland \
    XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=nothing-here
[ "$failures" -eq 0 ]
