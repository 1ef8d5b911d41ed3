#!/usr/bin/env bash
# scripts/run.sh keeps the dev server and the sound server for as long as the player runs,
# relaunched instances included: corvanta_run_player returns only after the last of a
# chain of relaunches (a probe that relaunches itself twice through the player's own
# relaunch code) has ended, and not before.
set -euo pipefail
probe=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/test-services.sh"
export RELAUNCH_PROBE_LOG="$corvanta_tmp/probe.log"

status=0
corvanta_run_player "$probe" 2 || status=$?
# Each probe starts its successor just before it ends, so their lines may interleave;
# all six must be there by the time the function returns.
log=$(sort "$RELAUNCH_PROBE_LOG")
expected=$(printf '%s\n' 'start 2' 'end 2' 'start 1' 'end 1' 'start 0' 'end 0' | sort)
if [ "$status" -ne 0 ] || [ "$log" != "$expected" ]; then
  echo "corvanta_run_player returned $status with the probes' log:" >&2
  echo "$log" >&2
  exit 1
fi

# The player's own exit status comes back.
status=0
corvanta_run_player sh -c 'exit 3' || status=$?
if [ "$status" -ne 3 ]; then
  echo "exit status $status instead of 3" >&2
  exit 1
fi
echo "run_player: the script waited for the relaunched instances"
