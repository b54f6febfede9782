#!/usr/bin/env bash
# Builds Ravenwire in build/ and runs every test, headless; then builds it again in build-asan/
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there too, so any
# sanitizer report fails the run. Installs what is missing first (Debian 12; the tests start
# private INN news servers on 127.0.0.1, which needs root).
#   SANITIZE=0   skip the sanitizer tree
#   FUZZ=1       also build the libFuzzer targets (clang) in build-fuzz/ and run each briefly
#                (FUZZ_SECONDS each, 60 by default), starting from its kept regression inputs
# Arguments are handed to ctest (for example -R tst_postingrun).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
source scripts/setup.sh
rw_install test
rw_configure_and_build
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/rw-runtime.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc)

(cd build && ctest --output-on-failure -j "$jobs" "$@")

if [ "${SANITIZE:-1}" != 0 ]; then
    # Line tables only (-g1): a report still names every function and line, and the tree takes
    # 1.4 GB of disk instead of 3.4 GB with full debugging information.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        >/dev/null
    cmake --build build-asan
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp
    (cd build-asan && ctest --output-on-failure -j "$jobs" "$@")
fi

if [ "${FUZZ:-0}" = 1 ]; then
    rw_install fuzz
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DRW_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
        >/dev/null
    cmake --build build-fuzz
    for fuzzer in build-fuzz/fuzz/*_fuzzer; do
        name=$(basename "$fuzzer" _fuzzer)
        corpus=$(mktemp -d /tmp/rw-corpus.XXXXXX)
        echo "== $name: ${FUZZ_SECONDS:-60} s"
        "$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 \
            -artifact_prefix="build-fuzz/$name-" "$corpus" "fuzz/regressions/$name"
        rm -rf "$corpus"
    done
fi
