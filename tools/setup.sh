#!/usr/bin/env bash
# Installs the Debian packages Talvira needs to build, run and test, when any is missing.
# Usage: tools/setup.sh [package...]   (packages a tool needs beyond these, such as
# tools/fuzz.sh's compiler)
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsdl2-dev
  libepoxy-dev
  libegl1 libegl-mesa0 libgl1-mesa-dri libgles2 libegl-dev libgl-dev
  libpng-dev zlib1g-dev
  liblua5.2-dev lua5.2
  libluabind-dev libboost-dev
  libvorbis-dev libogg-dev
  libgtest-dev googletest
  libjemalloc2
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  # Without sudo only root can install; the user is told what is missing and how
  # to get it, in one line, rather than the shell's "sudo: command not found".
  # The command named installs a tool's own packages too.
  if ! command -v sudo > /dev/null; then
    echo "setup: missing Debian packages: ${missing[*]}; run tools/setup.sh${*:+ $*} as root to install them" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
