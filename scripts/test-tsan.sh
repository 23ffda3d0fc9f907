#!/usr/bin/env bash
# Builds with ThreadSanitizer in build-tsan/ and runs the headless tests.
# Not part of CI (ASan and TSan cannot share a build): run it by hand after
# changing code that threads share (loading thread, images, resources).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" -DCMAKE_C_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" "${LAUNCHER[@]}"
cmake --build build-tsan -j "$(nproc)"
cd build-tsan
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j "$(nproc)" -LE gl
