#!/bin/sh
# SPDX-License-Identifier: MIT
# Stops the servers that start.sh started in STATE_DIR, by the pids in their pid files only.
#   stop.sh STATE_DIR
set -eu
state="${1:?state directory}"
[ -d "$state" ] || exit 0
state="$(cd "$state" && pwd)"

stop() {
    pidfile="$state/$1.pid"
    [ -f "$pidfile" ] || return 0
    pid="$(cat "$pidfile" 2>/dev/null || true)"
    # A stale pid file may name an unrelated process by now: only a server started with this
    # directory's configuration is signalled.
    case "$pid" in '' | *[!0-9]*) rm -f "$pidfile"; return 0 ;; esac
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF "$state/$1.conf"; then
        kill -TERM "$pid" 2>/dev/null || true
        i=0
        while [ -d "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; do
            i=$((i + 1))
            if [ "$i" -gt 100 ]; then
                kill -KILL "$pid" 2>/dev/null || true
                break
            fi
            sleep 0.05
        done
    fi
    rm -f "$pidfile"
}

stop nginx
stop tinyproxy
