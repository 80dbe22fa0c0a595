#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds Vostrelline, shows its window on a virtual X server and saves it as docs/screenshot.png.
# VOSTRELLINE_BUILD_DIR names another build directory than build.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh

# The capture tools, only where missing.
missing=""
for p in imagemagick x11-utils; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

build="${VOSTRELLINE_BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target vostrelline -j"$(nproc)"
mkdir -p docs

# A settings file beside the executable would change the window: keep it out of the picture.
if [ -e "$build/vostrelline.ini" ]; then
    echo "$build/vostrelline.ini exists; move it away for a picture of the plain window." >&2
    exit 1
fi

xvfb-run -a -s "-screen 0 1024x768x24" sh -eu -c '
    unset QT_QPA_PLATFORM
    "$1" &
    program=$!
    trap "kill $program 2>/dev/null || true" EXIT
    window=""
    tries=0
    while [ -z "$window" ] && [ $tries -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
        window=$(xwininfo -root -tree 2>/dev/null | awk "/\"Vostrelline\"/ { print \$1; exit }")
    done
    if [ -z "$window" ]; then
        echo "The window did not appear." >&2
        exit 1
    fi
    sleep 1 # let it paint
    import -window "$window" docs/screenshot.png
' screenshot "$build/vostrelline"
echo "Saved docs/screenshot.png"
