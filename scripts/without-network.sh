#!/usr/bin/env bash
# without-network.sh COMMAND [ARG...]
#
# Runs COMMAND as on a machine that is on no network: in a network namespace
# of its own (unshare -rn), where the only interface is loopback. Where user
# namespaces are not allowed it runs nothing and exits 77, which ctest takes
# as a skipped test. COMMAND's exit status is this script's.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi
if ! unshare -rn true 2>/dev/null; then
  echo "without-network.sh: no network namespace can be made here: skipped" >&2
  exit 77
fi
exec unshare -rn "$@"
