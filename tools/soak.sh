#!/usr/bin/env bash
# Soak run: builds the game and plays it headless for the given minutes (1 by
# default) with random key presses, in a folder of its own so that its "config"
# and "record" stay apart. Prints frames, scenes, memory and error lines; fails on
# a crash, an error line or memory that keeps growing.
# Usage: tools/soak.sh [minutes] [seed]   (TALVIRA_BUILD_DIR chooses the build,
# CMAKE_BUILD_PARALLEL_LEVEL its jobs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIRA_BUILD_DIR:-$root/build}
# A relative build folder is the caller's, before any cd.
case $build in /*) ;; *) build=$PWD/$build ;; esac
usage() {
  echo "usage: tools/soak.sh [minutes] [seed]   (minutes a number above 0, such as 1 or 0.5; seed a whole number below 2^32)" >&2
  exit 2
}
if [ $# -gt 2 ]; then usage; fi
minutes=${1-1}
seed=${2-2463534242}
# Checked before the build, and as the soak program would not: it reads a
# letter as 0 minutes.
if ! [[ $minutes =~ ^[0-9]{1,6}(\.[0-9]{1,6})?$ ]] || ! [[ $minutes =~ [1-9] ]]; then
  echo "soak: '$minutes' is not a number of minutes above 0" >&2
  usage
fi
if ! [[ $seed =~ ^[0-9]{1,10}$ ]] || [ "$((10#$seed))" -gt 4294967295 ]; then
  echo "soak: '$seed' is not a seed (a whole number below 2^32)" >&2
  usage
fi
cmake -S "$root" -B "$build" > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target talvira_soak > "$build.soak-build.log" 2>&1 || { cat "$build.soak-build.log"; exit 1; }
folder=$(mktemp -d /tmp/talvira_soak_XXXXXX)
trap 'rm -rf "$folder"' EXIT
cp "$build/game/talvira.ovpak" "$folder/"
cp -r "$build/game/shader" "$folder/"
cd "$folder"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
status=0
"$build/talvira_soak" "$minutes" "$seed" || status=$?
if [ "$status" -gt 128 ]; then echo "soak: the game crashed (signal $((status - 128)))"; fi
exit "$status"
