#!/usr/bin/env bash
# with-own-xvfb.sh COMMAND [ARG...]
#
# Runs COMMAND on an X server of its own when GLIMMER_OWN_XVFB=1 is set,
# else simply runs it (on the caller's DISPLAY, if any). ctest runs every
# test labelled gl through this script, so test.sh can run those tests side
# by side: each sees only its own windows on its own screen, and one test's
# window can never cover what another reads back.
#
# The server is Xvfb with the options the tests are written for; it picks a
# free display number itself (-displayfd), and writes that number once it
# accepts connections, so the wait is for the server, never for time. Only
# clients holding the run's own cookie may connect. The server is stopped
# when COMMAND ends, when this script is stopped, and, through the parent
# death signal, even when this script is killed outright (as is COMMAND).
# COMMAND's exit status is this script's. The screen is 1920 x 1080 unless
# GLIMMER_XVFB_SCREEN names another (WIDTHxHEIGHTxDEPTH, as Xvfb's -screen).
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi
if [ "${GLIMMER_OWN_XVFB:-}" != 1 ]; then
  exec "$@"
fi

screen=${GLIMMER_XVFB_SCREEN:-1920x1080x24}
if ! [[ "$screen" =~ ^[0-9]+x[0-9]+x[0-9]+$ ]]; then
  echo "$0: GLIMMER_XVFB_SCREEN must read WIDTHxHEIGHTxDEPTH, not '$screen'" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/glimmer-xvfb.XXXXXX") || exit 1
server=""
child=""

cleanup() {
  if [ -n "$child" ]; then
    kill -TERM "$child" 2>/dev/null
    wait "$child" 2>/dev/null
    child=""
  fi
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
  fi
  rm -rf "$work"
}
on_signal() {
  cleanup
  trap - "$1"
  kill -s "$1" $$
}
trap cleanup EXIT
for sig in HUP INT TERM; do
  # shellcheck disable=SC2064 # the signal's name is fixed here on purpose
  trap "on_signal $sig" "$sig"
done

# The server's cookie: the server reads every cookie in its -auth file,
# whatever display the entry names; the clients' entry for the real display
# is added once the number is known.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
export XAUTHORITY="$work/Xauthority"
if ! xauth -q -f "$XAUTHORITY" add :0 . "$cookie" 2>"$work/xauth.log"; then
  echo "$0: xauth could not write a cookie:" >&2
  cat "$work/xauth.log" >&2
  exit 1
fi

# -noreset: the server must not reset between the clients a test opens one
# after the other (a connection made during a reset is dropped).
mkfifo "$work/displayfd"
setpriv --pdeathsig TERM -- Xvfb -displayfd 3 -screen 0 "$screen" +extension GLX -nolisten tcp -noreset \
  -auth "$XAUTHORITY" 3>"$work/displayfd" </dev/null >"$work/Xvfb.log" 2>&1 &
server=$!
number=""
# Ends with the number once the server is ready, or empty at end of file
# when it has failed to start.
read -r number <"$work/displayfd"
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
  echo "$0: Xvfb did not start:" >&2
  cat "$work/Xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
if ! xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie" 2>"$work/xauth.log"; then
  echo "$0: xauth could not write the cookie for $DISPLAY:" >&2
  cat "$work/xauth.log" >&2
  exit 1
fi

# In the background, so that a signal to this script is handled at once;
# killed outright, this script takes the command down with it.
setpriv --pdeathsig TERM -- "$@" &
child=$!
wait "$child"
status=$?
child=""
exit "$status"
