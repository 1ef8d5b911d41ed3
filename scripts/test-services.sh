# Sourced by scripts/test.sh and scripts/run.sh: starts what the player and the tests need
# on a headless machine and stops it again on exit.
#   corvanta_start_display  - Xvfb with Mesa's software OpenGL, exports DISPLAY (screen
#                             1920x1080x24, or CORVANTA_SCREEN)
#   corvanta_start_sound    - a PulseAudio daemon with a null sink, exports XDG_RUNTIME_DIR
#   corvanta_start_bus      - a private D-Bus session bus, exports DBUS_SESSION_BUS_ADDRESS
#   corvanta_run_player     - runs the player and returns when it and every instance it
#                             relaunched (language change, database reset) have ended
#   corvanta_stop_services  - stops everything started here (installed as an EXIT trap)

corvanta_pids=()
corvanta_tmp=$(mktemp -d /tmp/corvanta-services.XXXXXX)

corvanta_stop_services() {
  local pid
  for pid in "${corvanta_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${corvanta_pulse_started:-}" ]; then
    pulseaudio --kill 2>/dev/null || true
  fi
  for pid in "${corvanta_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$corvanta_tmp"
}
trap corvanta_stop_services EXIT

corvanta_start_display() {
  Xvfb -displayfd 3 -screen 0 "${CORVANTA_SCREEN:-1920x1080x24}" -nolisten tcp +extension GLX 3>"$corvanta_tmp/display" \
    >"$corvanta_tmp/xvfb.log" 2>&1 &
  corvanta_pids+=($!)
  local i
  for i in $(seq 1 100); do
    [ -s "$corvanta_tmp/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$corvanta_tmp/display" ]; then
    echo "Xvfb did not start:" >&2; cat "$corvanta_tmp/xvfb.log" >&2; return 1
  fi
  export DISPLAY=":$(head -n1 "$corvanta_tmp/display")"
  export LIBGL_ALWAYS_SOFTWARE=1
}

corvanta_start_sound() {
  export XDG_RUNTIME_DIR="$corvanta_tmp/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
  export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
  # As root PulseAudio warns that it is meant for users; in this private runtime folder
  # it still serves the one null sink that Qt's PulseAudio plug-in lists as "default".
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
    --load=module-null-sink --load=module-native-protocol-unix \
    >"$corvanta_tmp/pulse.log" 2>&1 || { cat "$corvanta_tmp/pulse.log" >&2; return 1; }
  corvanta_pulse_started=1
  local i
  for i in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  # An idle null sink starts new streams with about 2 s of latency; one silent stream
  # kept open for the whole run keeps it running in real time.
  pacat --playback --latency-msec=200 --raw --format=s16le --rate=44100 --channels=2 /dev/zero \
    >/dev/null 2>&1 &
  corvanta_pids+=($!)
}

corvanta_start_bus() {
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile)
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
  corvanta_pids+=("$(echo "$out" | sed -n 2p)")
}

# True while process $1 runs (a zombie nobody reaps has ended too).
corvanta_alive() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Runs "$@" (the player) and returns its exit status once it and the instances it started
# in its place have ended. A relaunch starts the new instance detached, so it is no child
# of this shell; the player writes its process id to $CORVANTA_RELAUNCH_FILE before it
# quits, and each new instance does the same for its own successor.
corvanta_run_player() {
  export CORVANTA_RELAUNCH_FILE="$corvanta_tmp/relaunched"
  rm -f "$CORVANTA_RELAUNCH_FILE"
  local status=0 seen="" pid
  "$@" || status=$?
  while pid=$(cat "$CORVANTA_RELAUNCH_FILE" 2>/dev/null) && [ -n "$pid" ] && [ "$pid" != "$seen" ]; do
    seen=$pid
    while corvanta_alive "$pid"; do sleep 0.2; done
  done
  return $status
}
