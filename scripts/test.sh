#!/bin/sh
# SPDX-License-Identifier: MIT
# Sets up, builds and runs every test: plain build and clang-tidy, then the Debian package
# (lintian, installed with apt and tried, removed again), then AddressSanitizer+UBSan, then
# ThreadSanitizer, then each fuzz target for VOSTRELLINE_FUZZ_SECONDS (default 60) under
# AddressSanitizer+UBSan.
# VOSTRELLINE_QUICK=1 runs the plain build, clang-tidy and the package only.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
jobs="$(nproc)"
run_suite() {
    dir="$1"; shift
    echo "=== $dir $*"
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
}
# Each target starts from its committed seeds and keeps what it finds in build-fuzz/corpus; an
# input that fails is left in build-fuzz/findings.
run_fuzzers() {
    seconds="${VOSTRELLINE_FUZZ_SECONDS:-60}"
    echo "=== build-fuzz, $seconds s per target"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBUILD_TESTING=OFF -DVOSTRELLINE_FUZZ=ON >/dev/null
    cmake --build build-fuzz -j"$jobs" --target fuzzers
    mkdir -p build-fuzz/findings
    for target in target_parse settings cp932_codec; do
        mkdir -p "build-fuzz/corpus/$target"
        log="build-fuzz/$target.log"
        if ! UBSAN_OPTIONS=print_stacktrace=1 "build-fuzz/tests/fuzz/fuzz_$target" \
            -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="build-fuzz/findings/$target-" \
            "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
            tail -n 40 "$log"
            echo "fuzz target $target failed; see $log and build-fuzz/findings"
            exit 1
        fi
        echo "$target: $(grep -E '^Done [0-9]+ runs' "$log")"
    done
}
# The Debian package: built, checked, installed into this machine, started and removed again.
check_package() {
    echo "=== build-deb, the Debian package"
    deb="$(scripts/package.sh)"
    lintian --fail-on error --display-info "$deb"
    desktop-file-validate window/desktop/vostrelline.desktop
    appstreamcli validate --no-net window/desktop/io.github.vostrelline.vostrelline.metainfo.xml
    tests/package/installed_check.sh "$deb"
}
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "=== clang-tidy"
scripts/check-tidy.sh build
check_package
if [ "${VOSTRELLINE_QUICK:-0}" != 1 ]; then
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DVOSTRELLINE_SANITIZE=address,undefined
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(pwd)/scripts/tsan.supp" \
        run_suite build-tsan -DCMAKE_BUILD_TYPE=Debug -DVOSTRELLINE_SANITIZE=thread
    run_fuzzers
fi
echo "All tests passed."
