#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player. Without a display it starts
# Xvfb first and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANTA_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

source "$root/scripts/test-services.sh"
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  corvanta_start_display
  echo "No display found: the player runs under Xvfb on $DISPLAY (take a look with: xwd -root -display $DISPLAY | convert xwd:- shot.png)."
fi
if ! pactl info >/dev/null 2>&1; then
  corvanta_start_sound
fi
"$build/src/app/corvanta"
