#!/usr/bin/env bash
# Sets up, builds the game and its data (not the test suite: tools/test.sh builds
# that) and starts the game from its working folder. CMAKE_BUILD_PARALLEL_LEVEL,
# where set, gives the build's jobs; otherwise one a processor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIRA_BUILD_DIR:-$root/build}
# A relative build folder is the caller's, before any cd.
case $build in /*) ;; *) build=$PWD/$build ;; esac
"$root/tools/setup.sh"
cmake -S "$root" -B "$build" > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target talvira
cd "$build/game"
exec "$build/talvira"
