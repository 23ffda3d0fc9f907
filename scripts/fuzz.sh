#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (ASan and UBSan, float to
# integer conversions included) in build-fuzz/, then runs each target for a
# number of minutes.
#
#   scripts/fuzz.sh [-m minutes] [-j parallel] [target...]
#
# Minutes default to 5 a target; -j runs that many targets at once (default
# 1; keep it low on a shared machine). Without names every target runs. Each
# run starts from a copy of the target's seeds and regression inputs, in
# build-fuzz/fuzz-runs/<target>/ (corpus/, the log, and any crash-*, oom-* or
# timeout-* input). A finding is mended with its input added to
# fuzz/regressions/<target>/, which ./test.sh then replays on every run.
set -euo pipefail
cd "$(dirname "$0")/.."

MINUTES=5
PARALLEL=1
while getopts "m:j:" opt; do
  case $opt in
    m) MINUTES=$OPTARG ;;
    j) PARALLEL=$OPTARG ;;
    *) echo "usage: $0 [-m minutes] [-j parallel] [target...]" >&2; exit 1 ;;
  esac
done
shift $((OPTIND - 1))

echo "== fuzz.sh: checking packages"
./scripts/install-deps.sh
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
missing=()
for p in "${FUZZ_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "fuzz.sh: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

BUILD=build-fuzz
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
echo "== fuzz.sh: building the targets in $BUILD"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DGLIMMER_SANITIZE=ON -DGLIMMER_FUZZ=ON -DGLIMMER_TESTS=OFF "${LAUNCHER[@]}"
cmake --build "$BUILD" --target fuzz_targets -j "${FUZZ_BUILD_JOBS:-3}"

if [ $# -eq 0 ]; then
  set -- $(cd fuzz/targets && ls *.cpp | sed 's/\.cpp$//')
fi

# The targets hand most inputs to their readers as files: in memory they
# run some fifty times faster than on the disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_target() {
  local name=$1
  local dir=$BUILD/fuzz-runs/$name
  mkdir -p "$dir/corpus"
  cp -r fuzz/seeds/"$name"/. "$dir/corpus/" 2>/dev/null || true
  cp -r fuzz/regressions/"$name"/. "$dir/corpus/" 2>/dev/null || true
  # One input at a time: 10 seconds and 2 GB at most each, and no single
  # allocation above the largest picture (64 megapixels of 4 bytes); the
  # readers' own output to stdout is dropped. Findings go to the run's
  # folder by its full path: a target may change the working folder.
  ( cd "$dir" && "../../fuzz/fuzz_$name" corpus -max_total_time=$((MINUTES * 60)) \
      -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=320 -max_len=65536 \
      -artifact_prefix="$PWD/" -close_fd_mask=1 -print_final_stats=1 > log.txt 2>&1 ) || true
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log.txt" | grep -o '[0-9]*$' || echo "?")
  local found
  found=$(ls "$dir" | grep -cE '^(crash|oom|timeout|leak|slow-unit)-' || true)
  echo "$name: $execs executions, $found findings (log: $dir/log.txt)"
}

echo "== fuzz.sh: $MINUTES minutes for each of: $*"
running=0
for name in "$@"; do
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
echo "== fuzz.sh: done"
