#!/usr/bin/env bash
# Makes the Debian package: installs what is missing, builds into build/ (or
# $CORVANTA_BUILD_DIR) and runs `cpack -G DEB` there. The package lands in the build folder
# as corvanta_<version>_<arch>.deb; install it with apt-get install ./corvanta_....deb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANTA_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$@"
cd "$build"
if ! cpack -G DEB >"$build/package.log" 2>&1; then
  cat "$build/package.log" >&2; echo "packaging failed" >&2; exit 1
fi
deb=$(ls -t "$build"/corvanta_*.deb | head -n1)
echo "$deb"
dpkg-deb -f "$deb" Package Version Architecture Depends
