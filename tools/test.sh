#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite through CTest.
# TALVIRA_BUILD_DIR and TALVIRA_CMAKE_ARGS choose another build (for example a sanitizer one);
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL, where set, the build's and the
# tests' jobs (otherwise one a processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIRA_BUILD_DIR:-$root/build}
"$root/tools/setup.sh"
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" ${TALVIRA_CMAKE_ARGS:-} > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
cd "$build"
ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 300
