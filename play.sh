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
fi

echo "== play.sh: configuring $BUILD"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIMMER_TESTS=OFF "${LAUNCHER[@]}"
echo "== play.sh: building"
cmake --build "$BUILD" -j "$(nproc)"
echo "== play.sh: preparing the data set"
cmake --build "$BUILD" --target dataset -j "$(nproc)"

echo "== play.sh: starting Glimmerfall"
exec "$BUILD/game/Glimmerfall" "$@"
