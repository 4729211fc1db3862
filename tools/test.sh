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
ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 300 && exit 0

# Under the leak checker a test that passed can still fail at its exit, when the
# checker's own thread that stops the process to look for leaks crashes ("Tracer
# caught signal"); that test's leaks then go unchecked. When every failure is
# of that kind, those tests run once more, and that run decides. Any other
# failure stands as it is.
failed=$(grep -c . Testing/Temporary/LastTestsFailed.log || true)
stopped=$(awk '/^[0-9]+\/[0-9]+ Test: / { crashed = 0; passed = 0 }
               /Tracer caught signal/ { crashed = 1 }
               /^\[  PASSED  \]/ { passed = 1 }
               /^Test Failed\./ { if (crashed && passed) n++ }
               END { print n + 0 }' Testing/Temporary/LastTest.log)
[ "$failed" -gt 0 ] && [ "$stopped" -eq "$failed" ] || exit 1
echo "== the leak checker crashed after $failed passing test(s); running them once more =="
ctest --rerun-failed --output-on-failure --timeout 300
