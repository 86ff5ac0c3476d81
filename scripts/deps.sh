#!/usr/bin/env bash
# Installs the Debian packages spiral needs that are missing.
#   scripts/deps.sh          to build and run
#   scripts/deps.sh --test   to build and run every test as well
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev
          console-setup-linux libgtest-dev libbenchmark-dev)
if [[ "${1:-}" == "--test" ]]; then
  # The window tests run a real X server and type into the window.
  packages+=(xvfb xdotool imagemagick libx11-dev python3)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
