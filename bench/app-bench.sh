#!/usr/bin/env bash
# The whole-application benchmark (bench/app_bench.py) with its own X server (2000x1200,
# room for a 1920x1080 video area inside the window's frame), sound server and session
# bus. Usage: bench/app-bench.sh [BUILD_DIR] [app_bench.py options, e.g. --runs 5]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build=$(cd "$1" && pwd)
  shift
fi
source "$root/scripts/test-services.sh"
CORVANTA_SCREEN=2000x1200x24 corvanta_start_display
corvanta_start_sound
corvanta_start_bus
python3 "$root/bench/app_bench.py" --build "$build" "$@"
