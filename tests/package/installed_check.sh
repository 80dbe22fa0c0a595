#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a Debian package of Vostrelline with apt, checks that /usr/bin/vostrelline starts and
# shows the URL history of a settings file in $XDG_CONFIG_HOME, and removes the package again,
# with whatever apt installed along with it, also when the check fails half-way.
#     tests/package/installed_check.sh PACKAGE.deb
set -eu
[ $# -eq 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
installed() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}
if installed | grep -qx vostrelline; then
    echo "vostrelline is installed already; this check would remove it." >&2
    exit 1
fi
# A file beside the installed program would be read instead of the user's.
if [ -e /usr/bin/vostrelline.ini ]; then
    echo "/usr/bin/vostrelline.ini exists; it would hide the settings file under test." >&2
    exit 1
fi
before="$(mktemp)"
installed >"$before"
remove() {
    added="$(installed | comm -13 "$before" -)"
    rm -f "$before"
    if [ -n "$added" ]; then
        echo "Removing:" $added
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -qq $added >/dev/null
    fi
}
trap remove EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
[ -x /usr/bin/vostrelline ] || { echo "the package did not install /usr/bin/vostrelline" >&2; exit 1; }
python3 "$here/url_history_check.py" /usr/bin/vostrelline
