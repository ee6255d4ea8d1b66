#!/bin/sh
# Builds Vorl and runs the modeller from the build tree's installation
# directory. Arguments are passed to the program (model files to open).
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
VORL_HOME="$(pwd)/build/stage" exec build/stage/vorl "$@"
