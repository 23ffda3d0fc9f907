#!/usr/bin/env bash
# Installs what is missing, builds in release mode in build/, prepares the
# data set and starts Glimmerfall. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"

echo "== play.sh: checking packages"
./scripts/install-deps.sh

BUILD=build
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so that another clone of the project
  # (CI's fresh one) reuses the objects this machine built.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi

echo "== play.sh: configuring $BUILD"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIMMER_TESTS=OFF "${LAUNCHER[@]}"
echo "== play.sh: building"
cmake --build "$BUILD" -j "$(nproc)"
echo "== play.sh: preparing the data set"
cmake --build "$BUILD" --target dataset -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "== play.sh: no display found: run Glimmerfall on a desktop, or under xvfb-run" >&2
  echo "   (xvfb-run -a -s \"-screen 0 1280x1024x24 +extension GLX\" ./play.sh)" >&2
fi
echo "== play.sh: starting Glimmerfall"
exec "$BUILD/game/Glimmerfall" "$@"
