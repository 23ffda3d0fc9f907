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

# One start: one line of JSON with the seconds from launch to the menu's
# first frame, the processor seconds the program used in all (user and
# system, every thread: a figure that other work on a busy machine moves
# less), and the seconds from launch to each start-up mark the program
# printed on its way (GLIMMER_STARTUP_TIMING), in their order.
start_once() {
  XDG_DATA_HOME="$HOME_DIR" GLIMMER_STARTUP_TIMING=1 SDL_AUDIODRIVER=dummy \
    python3 -c '
import json, resource, subprocess, sys, time
begin = time.time()
out = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
marks = []
for line in out.splitlines():
    if line.startswith("startup-mark: "):
        name, stamp = line[len("startup-mark: "):].rsplit(" ", 1)
        marks.append([name, float(stamp) - begin])
menu = [t for name, t in marks if name == "main menu\x27s first frame"]
if not menu:
    sys.exit("startup-time: the game did not report its first menu frame")
used = resource.getrusage(resource.RUSAGE_CHILDREN)
print(json.dumps({"menu": menu[0], "cpu": used.ru_utime + used.ru_stime, "marks": marks}))
' "$GAME" "-changedir=$DATA"
}

start_once >/dev/null # the first start of a fresh player folder writes it
libs=$(ldd "$GAME" | awk '/=> \//{print $3}')
evict "$DATA" "$GAME" $libs
cold=$(start_once)
# Every file read once, so the warm starts find them all in the page cache.
find "$DATA" -type f -exec cat {} + >/dev/null
cat "$GAME" $libs >/dev/null
warm=()
for _ in $(seq "$RUNS"); do
  warm+=("$(start_once)")
done
python3 - "$RUNS" "$cold" "${warm[@]}" <<'EOF2'
import json, os, statistics, sys
runs = int(sys.argv[1])
cold = json.loads(sys.argv[2])
warm = [json.loads(a) for a in sys.argv[3:]]
def median(values):
    return statistics.median(values) if values else float("nan")
print("start to the main menu's first frame (OpenGL under Xvfb):")
print("  cold (files dropped from the page cache): %.3f s (processor: %.3f s)" % (cold["menu"], cold["cpu"]))
print("  warm (every file in the page cache), median of %d: %.3f s  [%s]"
      % (runs, median([w["menu"] for w in warm]), " ".join("%.3f" % w["menu"] for w in warm)))
print("  warm, processor time (all threads), median: %.3f s" % median([w["cpu"] for w in warm]))
print("  target: 0.6 s; Mesa driver: %s" % (os.environ.get("GALLIUM_DRIVER") or "llvmpipe (Mesa's default software driver)"))
# The way there, mark by mark: the median time from launch over the warm
# runs, and the step from the mark before; the cold start beside it.
print("\n  %-44s %12s %10s %12s" % ("mark", "warm (ms)", "step", "cold (ms)"))
coldAt = dict((name, t) for name, t in cold["marks"])
previous = 0.0
for name, _ in warm[0]["marks"]:
    at = median([dict(w["marks"]).get(name) for w in warm if name in dict(w["marks"])])
    print("  %-44s %12.1f %+10.1f %12.1f" % (name, at * 1000, (at - previous) * 1000, coldAt.get(name, float("nan")) * 1000))
    previous = at
EOF2
