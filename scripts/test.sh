#!/usr/bin/env bash
# The whole suite, as CI runs it. Installs what is missing, then runs three phases, each
# with a build folder of its own, headless through ctest with Xvfb (Mesa), a PulseAudio null
# sink and a private session bus (stopped afterwards):
#   plain    build/       the build as shipped (RelWithDebInfo) and every test
#   address  build-asan/  AddressSanitizer + UBSan (LeakSanitizer at exit) and every test
#   thread   build-tsan/  ThreadSanitizer and the tests of the engine, the download queue
#                         and the shared test servers (tests/CMakeLists.txt)
# A sanitizer report fails its test. A failing phase does not stop the next ones; the
# script ends with the minutes each phase took and fails if any phase did.
#
# Arguments go to every phase's ctest (e.g. -R engine); a filter that leaves a sanitizer
# phase without tests skips that phase's tests.
#   CORVANTA_PHASES      the phases to run, in order (default "plain address thread");
#                        CORVANTA_PHASES=plain skips the sanitizer phases
#   CORVANTA_BUILD_DIR   folder of the plain phase (default build/)
#   CORVANTA_CMAKE_ARGS  extra configure options for every phase
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
phases=${CORVANTA_PHASES:-plain address thread}
bash "$root/scripts/install-deps.sh"

source "$root/scripts/test-services.sh"
corvanta_start_display
corvanta_start_sound
corvanta_start_bus

minutes() { awk -v s="$1" 'BEGIN { printf "%.1f", s / 60 }'; }

status=0
summary=()
for phase in $phases; do
  case $phase in
    plain) build=${CORVANTA_BUILD_DIR:-$root/build}; options=() ;;
    address) build=$root/build-asan; options=(-DCORVANTA_SANITIZE=address) ;;
    thread) build=$root/build-tsan; options=(-DCORVANTA_SANITIZE=thread) ;;
    *) echo "unknown phase '$phase' (plain, address, thread)" >&2; exit 2 ;;
  esac
  echo "== $phase: building in $build"
  started=$(date +%s)
  # shellcheck disable=SC2086
  CORVANTA_BUILD_DIR=$build bash "$root/scripts/build.sh" "${options[@]}" ${CORVANTA_CMAKE_ARGS:-}
  built=$(date +%s)
  echo "== $phase: testing"
  no_tests=error
  if [ $# -gt 0 ] && [ "$phase" != plain ]; then no_tests=ignore; fi
  # A few tests pace themselves by the clock (pictures against sound, a device that stops
  # taking sound, a server that never ends its reply), and a loaded machine, more so under a
  # sanitizer, can upset one of them: a failing test gets one more run, and fails the phase
  # only if it fails again. ctest's log shows every try.
  again=(--repeat until-pass:2)
  result=passed
  ctest --test-dir "$build" --output-on-failure --no-tests=$no_tests -j "$(nproc)" "${again[@]}" "$@" \
    || { result=FAILED; status=1; }
  ended=$(date +%s)
  summary+=("$phase: build $(minutes $((built - started))) min, tests $(minutes $((ended - built))) min, $result")
done

echo "== summary ($(nproc) cores)"
printf '   %s\n' "${summary[@]}"
exit $status
