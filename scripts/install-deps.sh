#!/usr/bin/env bash
# Installs, only when missing, the Debian packages Glimmerfall needs to build,
# test and run. Runs apt-get update once, and only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  zlib1g-dev libdeflate-dev libpng-dev libjpeg62-turbo-dev libsdl2-dev
  libvorbis-dev libopus-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev libbenchmark-dev libpixman-1-dev libexpat1-dev libturbojpeg0-dev libssl-dev
  xvfb xauth x11-utils xclip imagemagick libgl-dev libgl1-mesa-dri libxtst6
  python3 python3-pil
  coturn
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
