#!/usr/bin/env bash
# Plays Glimmerfall for a number of minutes (missions from the map, relax
# games, the main menu in between) in a release build, under Xvfb with
# Mesa's OpenGL, by real SDL events, and samples the resident size and
# glibc's heap figures every 30 s into a CSV. It prints the size after five
# minutes, at the end, and the growth; the run fails when the growth passes
# 10%. By hand only: it is no part of ./test.sh or ctest.
# Usage: scripts/memory-run.sh [minutes (default 30)] [csv (default memory-run.csv)] [3d: 1 OpenGL (default), 0 software]
# The build folder is build-memory (release, with the test programs); set
# MEMORY_RUN_BUILD to use another.
set -euo pipefail
cd "$(dirname "$0")/.."

MINUTES=${1:-30}
CSV=$(realpath -m "${2:-memory-run.csv}")
USE_3D=${3:-1}
BUILD=${MEMORY_RUN_BUILD:-build-memory}

LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIMMER_TESTS=ON "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD" --target GlimmerfallMemoryRun dataset -j "${MEMORY_RUN_JOBS:-4}"

# Its figures are memory, not time: the run may stand back for other work.
cd "$BUILD/game"
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy GLIMMER_MEMORY_MINUTES="$MINUTES" GLIMMER_MEMORY_CSV="$CSV" \
  GLIMMER_MEMORY_3D="$USE_3D" \
  nice xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset" ./GlimmerfallMemoryRun
