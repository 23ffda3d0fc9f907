#!/usr/bin/env bash
# Times Glimmerfall's start, from launching the program to the first frame
# of the main menu, under Xvfb with Mesa's OpenGL:
#   - cold: the data set, the program and its libraries first dropped from
#     the page cache (POSIX_FADV_DONTNEED, so no root is needed; files that
#     other programs hold mapped may stay), then one start;
#   - warm: every file already in the page cache, the median of the runs.
# Usage: scripts/startup-time.sh [build folder (default: build)] [warm runs (default: 5)]
# The game quits by itself once that frame is drawn (GLIMMER_STARTUP_TIMING).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build}
RUNS=${2:-5}
GAME="$BUILD/game/Glimmerfall"
DATA="$BUILD/data"
[ -x "$GAME" ] || { echo "startup-time: no $GAME (build the Glimmerfall target)" >&2; exit 1; }
[ -d "$DATA" ] || { echo "startup-time: no $DATA (build the dataset target)" >&2; exit 1; }

# A player folder of its own, so that every start is a first start alike.
HOME_DIR=$(mktemp -d)
trap 'rm -rf "$HOME_DIR"; [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true' EXIT

for n in $(seq 90 130); do
  if [ ! -e "/tmp/.X$n-lock" ]; then DISPLAY_NUMBER=$n; break; fi
done
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 +extension GLX -noreset >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done

evict() {
  python3 - "$@" <<'EOF'
import os, sys
for root in sys.argv[1:]:
    paths = [root] if os.path.isfile(root) else [os.path.join(d, f) for d, _, fs in os.walk(root) for f in fs]
    for path in paths:
        try:
            fd = os.open(path, os.O_RDONLY)
        except OSError:
            continue
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)
EOF
}

# One start: the seconds from launch to the menu's first frame, and the
# processor seconds the program used in all (user and system, every thread:
# a figure that other work on a busy machine moves less).
start_once() {
  XDG_DATA_HOME="$HOME_DIR" GLIMMER_STARTUP_TIMING=1 SDL_AUDIODRIVER=dummy \
    python3 -c '
import resource, subprocess, sys, time
begin = time.time()
out = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
lines = [l for l in out.splitlines() if l.startswith("startup:")]
if not lines:
    sys.exit("startup-time: the game did not report its first menu frame")
used = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.3f %.3f" % (float(lines[0].split()[-1]) - begin, used.ru_utime + used.ru_stime))
' "$GAME" "-changedir=$DATA"
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

start_once >/dev/null # the first start of a fresh player folder writes it
libs=$(ldd "$GAME" | awk '/=> \//{print $3}')
evict "$DATA" "$GAME" $libs
read -r cold cold_cpu <<<"$(start_once)"
warm=()
cpu=()
for _ in $(seq "$RUNS"); do
  read -r w c <<<"$(start_once)"
  warm+=("$w")
  cpu+=("$c")
done
echo "start to the main menu's first frame (OpenGL under Xvfb):"
echo "  cold (files dropped from the page cache): ${cold} s (processor: ${cold_cpu} s)"
echo "  warm (every file in the page cache), median of $RUNS: $(median "${warm[@]}") s  [${warm[*]}]"
echo "  warm, processor time (all threads), median: $(median "${cpu[@]}") s"
echo "  target: 0.6 s"
