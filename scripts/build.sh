#!/usr/bin/env bash
# Configures and builds Corvanta into build/ (or $CORVANTA_BUILD_DIR).
# Extra CMake arguments may be passed, e.g. -DCORVANTA_SANITIZE=address.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANTA_BUILD_DIR:-$root/build}
mkdir -p "$build"
if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2; exit 1
fi
if ! cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1; then
  grep -vE '^\[ *[0-9]+%\]' "$build/build.log" >&2; echo "build failed" >&2; exit 1
fi
grep -E 'warning:' "$build/build.log" || true
