#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the private nginx and tinyproxy of the real-server tests on loopback.
#   start.sh STATE_DIR WWW_DIR
# Ports come from VOSTRELLINE_NGINX_PORT and VOSTRELLINE_PROXY_PORT; when unset, free ones are
# picked and printed. Configuration, pid files, logs and temporary files all live in STATE_DIR;
# nothing of the system's own nginx or tinyproxy set-up is read or touched.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
state="${1:?state directory}"
www="$(cd "${2:?www directory}" && pwd)"

NGINX="${VOSTRELLINE_NGINX:-$(command -v nginx || echo /usr/sbin/nginx)}"
TINYPROXY="${VOSTRELLINE_TINYPROXY:-$(command -v tinyproxy || echo /usr/bin/tinyproxy)}"
for program in "$NGINX" "$TINYPROXY"; do
    [ -x "$program" ] || { echo "start.sh: $program not found; run scripts/setup.sh" >&2; exit 1; }
done

if [ -z "${VOSTRELLINE_NGINX_PORT:-}" ] || [ -z "${VOSTRELLINE_PROXY_PORT:-}" ]; then
    ports="$(sh "$here/free-ports.sh" 2)"
    VOSTRELLINE_NGINX_PORT="$(echo "$ports" | sed -n 1p)"
    VOSTRELLINE_PROXY_PORT="$(echo "$ports" | sed -n 2p)"
    echo "VOSTRELLINE_NGINX_PORT=$VOSTRELLINE_NGINX_PORT"
    echo "VOSTRELLINE_PROXY_PORT=$VOSTRELLINE_PROXY_PORT"
fi

# Servers left behind by an interrupted run in the same directory go first.
sh "$here/stop.sh" "$state"
mkdir -p "$state/nginx-temp"
state="$(cd "$state" && pwd)"
rm -f "$state"/nginx-access.log "$state"/nginx-error.log "$state"/tinyproxy.log

# Replacement text for sed: escape the characters special to it.
quote() { printf '%s' "$1" | sed -e 's/[\\|&]/\\&/g'; }
# Started by root, nginx would hand its workers to another user: keep them with this one.
user_line="# runs as $(id -un)"
[ "$(id -u)" -ne 0 ] || user_line="user $(id -un) $(id -gn);"
sed -e "s|@STATE@|$(quote "$state")|g" -e "s|@WWW@|$(quote "$www")|g" \
    -e "s|@USER_LINE@|$(quote "$user_line")|g" \
    -e "s|@NGINX_PORT@|$VOSTRELLINE_NGINX_PORT|g" \
    "$here/nginx.conf.in" >"$state/nginx.conf"
sed -e "s|@STATE@|$(quote "$state")|g" -e "s|@PROXY_PORT@|$VOSTRELLINE_PROXY_PORT|g" \
    "$here/tinyproxy.conf.in" >"$state/tinyproxy.conf"

fail() {
    echo "start.sh: $1" >&2
    for log in nginx-error.log tinyproxy.log; do
        [ -f "$state/$log" ] && { echo "--- $log" >&2; tail -n 20 "$state/$log" >&2; }
    done
    sh "$here/stop.sh" "$state"
    exit 1
}

# Waits until something accepts connections on the port (at most about 10 s).
wait_for_port() {
    perl -MIO::Socket::INET -e '
        for (1 .. 200) {
            exit 0 if IO::Socket::INET->new(PeerAddr => "127.0.0.1", PeerPort => $ARGV[0],
                                            Proto => "tcp");
            select(undef, undef, undef, 0.05);
        }
        exit 1' "$1"
}

# Both daemonise on their own once their configuration is read; each writes its pid file.
"$NGINX" -p "$state" -c "$state/nginx.conf" -e "$state/nginx-error.log" ||
    fail "nginx did not start"
"$TINYPROXY" -c "$state/tinyproxy.conf" || fail "tinyproxy did not start"
wait_for_port "$VOSTRELLINE_NGINX_PORT" || fail "nginx does not answer on port $VOSTRELLINE_NGINX_PORT"
wait_for_port "$VOSTRELLINE_PROXY_PORT" || fail "tinyproxy does not answer on port $VOSTRELLINE_PROXY_PORT"
echo "nginx on 127.0.0.1:$VOSTRELLINE_NGINX_PORT, tinyproxy on 127.0.0.1:$VOSTRELLINE_PROXY_PORT"
