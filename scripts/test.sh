#!/bin/sh
# Sets up, builds and runs every test: plain build, then AddressSanitizer+UBSan, then ThreadSanitizer.
# VOSTRELLINE_QUICK=1 runs the plain build only.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs="$(nproc)"
run_suite() {
    dir="$1"; shift
    echo "=== $dir $*"
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
}
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${VOSTRELLINE_QUICK:-0}" != 1 ]; then
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DVOSTRELLINE_SANITIZE=address,undefined
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(pwd)/scripts/tsan.supp" \
        run_suite build-tsan -DCMAKE_BUILD_TYPE=Debug -DVOSTRELLINE_SANITIZE=thread
fi
echo "All tests passed."
