#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the tests and the window need, only those missing.
set -eu
# qt6-translations-l10n: Qt's own dialogs and menus in Japanese. python3, xdotool, xclip, x11-utils, openbox and
# imagemagick: the end-to-end tests in a real X server.
PACKAGES="build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev fonts-ipafont-gothic xvfb xauth nginx-light tinyproxy clang libclang-rt-14-dev qt6-translations-l10n python3 xdotool xclip x11-utils openbox imagemagick"
# The Debian package: its build (dpkg-dev: the library dependencies), its checks (lintian,
# appstream, desktop-file-utils) and what the installed program needs to start (qt6-qpa-plugins).
PACKAGES="$PACKAGES dpkg-dev lintian appstream desktop-file-utils qt6-qpa-plugins"
# clang-format and clang-tidy: the test script checks the sources with the checked-in settings.
PACKAGES="$PACKAGES clang-format clang-tidy"
# The end-to-end tests' desktop cases: a dark theme through qt6ct, the accessibility tree through
# AT-SPI on a private D-Bus session bus, and the Wayland run under weston with wl-paste.
PACKAGES="$PACKAGES qt6ct python3-pyatspi at-spi2-core dbus weston qt6-wayland wl-clipboard"
# ibus, ibus-mozc and dbus-daemon (dbus-run-session): a real Japanese input method for the end-to-end tests of
# the result view; Qt's ibus plug-in comes with libqt6gui6.
PACKAGES="$PACKAGES ibus ibus-mozc dbus-daemon"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
