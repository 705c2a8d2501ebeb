#!/usr/bin/env bash
# A real frame drawn with the GPU path: runs the screenshot, GL context loss
# and window event checks of the test binary beside the given game binary
# under a virtual display (ctest itself runs without one, so there they skip).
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
  # -noreset: a server that resets as its last client leaves can refuse the
  # next window for a moment (seen after the context-loss runs on a busy machine).
  run=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
fi
# Under the sanitizers: the system GL driver and SDL's D-Bus link keep
# allocations in modules they unload at exit, which LeakSanitizer cannot
# attribute or suppress; address and undefined-behaviour checks stay on.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export RARAVEDU_BIN="$1"  # the context-loss check runs the game itself
out=$("${run[@]}" "$tests" --gtest_filter='Screenshot.*:ContextLoss.*:WindowEvents.*:SuperShotTest.OnScreen*' 2>&1) || {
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

# The game's own screenshot run: the loader scene at 270x480.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"${run[@]}" "$1" --screenshot "$dir/shot.png" --scene 0 --frames 30 --size 270x480 \
  --data-dir "$dir/data" --log-level warn
python3 - "$dir/shot.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
pos, idat, size = 8, b"", None
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        size = struct.unpack(">II", body[:8])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
assert size == (270, 480), f"size {size}"
pixels = zlib.decompress(idat)
assert len(set(pixels)) > 32, "the picture is one flat colour"
print("screenshot: the game drew a real 270x480 frame")
PY
