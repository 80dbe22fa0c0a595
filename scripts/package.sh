#!/bin/sh
# SPDX-License-Identifier: MIT
# Sets up, builds the release and makes the Debian package in build-deb/. The package's path
# is the one line on standard output (the build talks on standard error), so that
# deb="$(scripts/package.sh)" takes it. Install it with: sudo apt install ./build-deb/vostrelline_*.deb
set -eu
cd "$(dirname "$0")/.."
exec 3>&1 1>&2
scripts/setup.sh
build=build-deb
# Debian's own compiler and linker flags, hardening included (stack protector, fortified
# functions, read-only relocations, immediate binding), as a Debian build would use them.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/vostrelline_*.deb
if ! (cd "$build" && cpack -G DEB >cpack.log 2>&1); then
    cat "$build/cpack.log" >&2
    exit 1
fi
echo "$(pwd)/$(ls "$build"/vostrelline_*.deb)" >&3
