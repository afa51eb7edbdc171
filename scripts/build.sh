#!/usr/bin/env bash
# Configures and builds tavrin3 (Release, Ninja) into ./build, or $BUILD_DIR.
# Arguments go to cmake's configure step; TARGETS (space-separated) limits
# what is built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
targets=()
for t in ${TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
