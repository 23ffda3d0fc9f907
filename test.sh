#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan in
# build-asan/, and runs every test through ctest, headless.
set -euo pipefail
cd "$(dirname "$0")"

echo "== test.sh: checking packages"
./scripts/install-deps.sh

BUILD=build-asan
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so that another clone of the project
  # (CI's fresh one) reuses the objects this machine built.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
JOBS=$(nproc)

echo "== test.sh: configuring $BUILD"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIMMER_SANITIZE=ON \
  -DGLIMMER_TESTS=ON "${LAUNCHER[@]}"

echo "== test.sh: building with $JOBS jobs"
cmake --build "$BUILD" -j "$JOBS"

echo "== test.sh: preparing the data set"
cmake --build "$BUILD" --target dataset -j "$JOBS"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy
# Mesa's softpipe, the drawing the display tests are checked with. (The
# leak check's crash at exit that llvmpipe's LLVM once brought, "Tracer
# caught signal 11", is mended in the programs themselves: see
# LarkAppFramework/app/SanitizerDefaults.cpp.)
export GALLIUM_DRIVER=softpipe

status=0
echo "== test.sh: unit and net tests (headless)"
( cd "$BUILD" && SDL_VIDEODRIVER=offscreen ctest --output-on-failure -j "$JOBS" -LE gl --no-tests=error ) || status=1

# Side by side, each test on an X server of its own (scripts/with-own-xvfb.sh,
# which ctest puts before every gl test): these tests read back what their
# window shows, and on one shared screen two windows could cover each other.
echo "== test.sh: tests that need a display (Xvfb with Mesa's OpenGL)"
( cd "$BUILD" && GLIMMER_OWN_XVFB=1 LIBGL_ALWAYS_SOFTWARE=1 \
    ctest --output-on-failure -j "$JOBS" -L gl --no-tests=error ) || status=1

if [ "$status" -ne 0 ]; then
  echo "== test.sh: FAILED" >&2
  exit 1
fi
echo "== test.sh: all tests passed"
