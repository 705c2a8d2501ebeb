#!/usr/bin/env bash
# The pause check in a real window: runs the window checks of the test binary
# beside the given game binary under a virtual display.
set -euo pipefail
tests="$(dirname "$1")/raravedu_tests"
run=()
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "pause_window: xvfb-run is missing"; exit 1; }
  run=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"  # as in screenshot.sh
out=$("${run[@]}" "$tests" --gtest_filter='PauseWindow.*' 2>&1) || {
  echo "$out"; echo "pause_window: the check failed"; exit 1
}
if echo "$out" | grep -q "SKIPPED"; then
  echo "$out"; echo "pause_window: skipped, no display"; exit 1
fi
echo "pause_window: ok"
