#!/bin/sh
# Builds what running Vorl needs (the programs, the scripts and the
# plug-ins; no tests, no benchmarks) in build-run, and runs the modeller
# from its installation directory there. The caller's working directory
# stays: model files named as arguments are found as given.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/install-deps.sh"
jobs=$(nproc 2>/dev/null || echo 2)
build=$root/build-run
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORL_TESTS=OFF -DVORL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
VORL_HOME="$build/stage" exec "$build/stage/vorl" "$@"
