#!/usr/bin/env bash
# Every run mode ends on SIGTERM and SIGINT, with 128 + the signal, and the
# headless ones still print their last line; without a display the windowed
# modes refuse at once, naming --headless, and write nothing.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"  # the GL driver's own, as in screenshot.sh

# Runs the command in the background, sends the signal after a while and
# checks that it ended by itself within 20 s with the expected status.
stops() {
  local signal="$1" want="$2"
  shift 2
  "$@" >"$dir/out" 2>"$dir/err" &
  local pid=$!
  sleep 3
  kill "-$signal" "$pid"
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "still running 20 s after SIG$signal: $*"; exit 1
  fi
  local status=0
  wait "$pid" || status=$?
  if [ "$status" != "$want" ]; then
    echo "SIG$signal gave status $status, not $want: $*"; cat "$dir/err"; exit 1
  fi
}

data=(--data-dir "$dir/data" --log-level error)

# The window and the screenshot run, on a display (a virtual one below).
if [ "${2:-}" = "window" ]; then
  stops TERM 143 "$bin" --screenshot "$dir/s.png" --scene 2 --frames 100000 "${data[@]}"
  [ ! -e "$dir/s.png" ] || { echo "a stopped screenshot run wrote its picture"; exit 1; }
  stops INT 130 "$bin" --scene 2 "${data[@]}"
  exit 0
fi

stops TERM 143 "$bin" --headless --scene 2 --frames 100000000 "${data[@]}"
python3 -c 'import json,sys; a=json.loads(open(sys.argv[1]).read().splitlines()[-1]); assert a["stopped"] and a["frames"] > 0, a' "$dir/out"
# Short frames: the bot can win a whole match in under the 3 s before the signal.
stops INT 130 "$bin" --headless --autoplay --scene 2 --until-end --frame-time 0.0005 \
  --max-seconds 100000 "${data[@]}"
python3 -c 'import json,sys; a=json.loads(open(sys.argv[1]).read().splitlines()[-1]); assert a["result"] == "stopped", a' "$dir/out"
stops TERM 143 "$bin" --headless --autoplay --campaign 50 --max-seconds 100000 "${data[@]}"
python3 -c 'import json,sys; a=json.loads(open(sys.argv[1]).read().splitlines()[-1]); assert a["stopped"] and a["campaign"] == 50, a' "$dir/out"

# No display at all: refused, nothing written.
for mode in "" "--screenshot $dir/none.png"; do
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$bin" --scene 2 $mode \
    "${data[@]}" 2>"$dir/err" || status=$?
  if [ "$status" = 0 ] || [ "$status" = 124 ]; then
    echo "without a display '$mode' gave status $status"; exit 1
  fi
  grep -q -- "--headless" "$dir/err" || { echo "no hint of --headless:"; cat "$dir/err"; exit 1; }
done
[ ! -e "$dir/none.png" ] || { echo "a screenshot was written without a display"; exit 1; }

if [ -n "${DISPLAY:-}" ]; then
  "$0" "$bin" window
elif command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$bin" window
else
  echo "stop_and_display: xvfb-run is missing (scripts/setup installs xvfb)"; exit 1
fi
echo "stop_and_display: ok"
