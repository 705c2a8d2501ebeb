#!/usr/bin/env bash
# The start-up measure: a window run with --quit-after-first-frame ends after
# the first arena frame it shows and says when that was, whatever the log
# level; it is refused where there is no window run.
# Usage: tests/cli/first_frame.sh path/to/raravedu
set -euo pipefail
run=()
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "first_frame: xvfb-run is missing"; exit 1; }
  run=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"  # as in screenshot.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
err=$("${run[@]}" "$1" --scene 2 --quit-after-first-frame --size 270x480 --data-dir "$dir/data" \
  --log-level off 2>&1 >/dev/null) || { echo "$err"; echo "first_frame: the run failed"; exit 1; }
line=$(grep -E '^<APP> first frame of scene 2 shown [0-9]+ ms after the process started \([0-9]+ ms after main\)$' <<<"$err") || {
  echo "$err"; echo "first_frame: no first-frame line"; exit 1
}
echo "first_frame: $line"
status=0
"$1" --headless --quit-after-first-frame >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "first_frame: a headless run took the option (status $status)"; exit 1; }
echo "first_frame: ok"
