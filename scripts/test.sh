#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite headless through ctest with
# Xvfb (Mesa), a PulseAudio null sink and a private session bus; stops them afterwards.
# Arguments go to ctest (e.g. -R engine). CORVANTA_BUILD_DIR picks another build folder,
# CORVANTA_CMAKE_ARGS adds configure options (e.g. "-DCORVANTA_SANITIZE=thread").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANTA_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
# shellcheck disable=SC2086
bash "$root/scripts/build.sh" ${CORVANTA_CMAKE_ARGS:-}

source "$root/scripts/test-services.sh"
corvanta_start_display
corvanta_start_sound
corvanta_start_bus

ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" "$@"
