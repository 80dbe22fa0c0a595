#!/bin/sh
# SPDX-License-Identifier: MIT
# Sets up, builds and starts Vostrelline.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target vostrelline -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): cannot open the window." >&2
    echo "To try the window headless, run it under a virtual X server:" >&2
    echo "    xvfb-run -a build/vostrelline" >&2
    exit 1
fi
exec build/vostrelline
