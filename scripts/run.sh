#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo library (once), starts the local dev
# server for it, adds the demo course to the user's library and starts the player pointed
# at that server. Without a display it starts Xvfb first and says so. Quitting the player
# stops the server; a player that restarts itself (language change, database reset) keeps
# it until the new instance quits.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANTA_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
bash "$root/scripts/demo/make-demo.sh" "$build"

source "$root/scripts/test-services.sh"
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  corvanta_start_display
  echo "No display found: the player runs under Xvfb on $DISPLAY."
  echo "To look at it: DISPLAY=$DISPLAY import -window root shot.png"
fi
if ! pactl info >/dev/null 2>&1; then
  corvanta_start_sound
fi

demo=$root/.demo
"$build/tools/corvanta-devserver" --root "$demo/published" --cert "$demo/tls/cert.pem" --key "$demo/tls/key.pem" \
  --throttle 300 --version-check 33-33 >"$demo/devserver.log" 2>&1 &
corvanta_pids+=($!)
for _ in $(seq 1 100); do grep -q '"ready"' "$demo/devserver.log" 2>/dev/null && break; sleep 0.1; done
ready=$(grep -m1 '"ready"' "$demo/devserver.log") || { cat "$demo/devserver.log" >&2; exit 1; }
export CORVANTA_DOWNLOAD_HOSTS=$(echo "$ready" | sed -E 's/.*"download_hosts":"([^"]+)".*/\1/')
export CORVANTA_HOME_HOST=$(echo "$ready" | sed -E 's/.*"home_host":"([^"]+)".*/\1/')
export CORVANTA_CA_CERTS=$demo/tls/cert.pem
echo "Dev server: downloads on $CORVANTA_DOWNLOAD_HOSTS, home on $CORVANTA_HOME_HOST (log: $demo/devserver.log)"

"$build/tools/corvanta-import" "$demo/library/tour"
corvanta_run_player "$build/src/app/corvanta"
