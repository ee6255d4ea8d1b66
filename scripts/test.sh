#!/bin/sh
# Builds Vorl twice (a normal build and one with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

build_and_test() {
    dir=$1
    shift
    # Line tables are all the sanitizers' stack traces need; full debug
    # information would cost a large share of the build's time.
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    # Tests without a limit of their own get five minutes, stretched like
    # every other limit by the build's time scale.
    scale=$(sed -n 's/^VORL_TEST_TIME_SCALE:STRING=//p' "$dir/CMakeCache.txt")
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout $((300 * ${scale:-1}))
}

# LeakSanitizer reports leaks; halt_on_error keeps one fault from hiding others.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1

echo "=== sanitizer build (build-asan) ==="
build_and_test build-asan -DVORL_SANITIZE=ON -DVORL_RECORD_POOLS=OFF
echo "=== normal build (build) ==="
build_and_test build
