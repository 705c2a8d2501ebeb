#!/usr/bin/env bash
# A real frame drawn with the GPU path: runs the screenshot checks of the
# test binary beside the given game binary under a virtual display (ctest
# itself runs without one, so there they skip).
# Usage: tests/cli/screenshot.sh path/to/raravedu
set -euo pipefail
tests="$(dirname "$1")/raravedu_tests"
if [ ! -x "$tests" ]; then
  echo "screenshot: no test binary at $tests"
  exit 1
fi
run=()
if [ -z "${DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "screenshot: xvfb-run is missing (scripts/setup installs xvfb)"
    exit 1
  fi
  run=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
# Under the sanitizers: the system GL driver and SDL's D-Bus link keep
# allocations in modules they unload at exit, which LeakSanitizer cannot
# attribute or suppress; address and undefined-behaviour checks stay on.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
out=$("${run[@]}" "$tests" --gtest_filter='Screenshot.*' 2>&1) || {
  echo "$out"
  echo "screenshot: the checks failed"
  exit 1
}
echo "$out" | tail -n 4
if echo "$out" | grep -q "SKIPPED"; then
  echo "screenshot: the checks were skipped: no display reached the test binary"
  exit 1
fi
echo "screenshot: a real frame was drawn and read back"
