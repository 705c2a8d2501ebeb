#!/usr/bin/env bash
# The checks that need the game's own window and GPU (the pause holding the
# picture, ball icons drawn from their models, map pictures and their cache):
# runs them from the test binary beside the given game binary under a
# virtual display.
set -euo pipefail
tests="$(dirname "$1")/raravedu_tests"
run=()
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "window_checks: xvfb-run is missing"; exit 1; }
  run=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"  # as in screenshot.sh
out=$("${run[@]}" "$tests" --gtest_filter='PauseWindow.*:BallIconsWindow.*:MapPicturesWindow.*' 2>&1) || {
  echo "$out"; echo "window_checks: the check failed"; exit 1
}
if echo "$out" | grep -q "SKIPPED"; then
  echo "$out"; echo "window_checks: skipped, no display"; exit 1
fi
echo "window_checks: ok"
