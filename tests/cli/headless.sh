#!/usr/bin/env bash
# Headless runs: a JSON summary as the last line, the same seed twice gives
# the same state, and bad flags exit with status 2.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

run() { "$bin" --headless --data-dir "$dir/data" --log-level warn "$@"; }

out1=$(run --scene 0 --frames 600 --seed 1 | tail -n 1)
out2=$(run --scene 0 --frames 600 --seed 1 | tail -n 1)
python3 - "$out1" "$out2" <<'PY'
import json, sys
a, b = (json.loads(x) for x in sys.argv[1:3])
for key in ("scene", "frames", "simSeconds", "wallMs", "seed", "stateHash"):
    assert key in a, f"missing {key} in {a}"
# The loader opens the last map played (the tutorial on a fresh install).
assert a["scene"] in (0, 1) and a["frames"] == 600, a
assert abs(a["simSeconds"] - 10.0) < 1e-3, a
assert a["stateHash"] == b["stateHash"], (a, b)
PY

for bad in "--bogus" "--frames -3" "--seed x" "--scene" "--frame-time 0" "--campaign 2"; do
  set +e
  # shellcheck disable=SC2086
  "$bin" --headless $bad >/dev/null 2>"$dir/err"
  rc=$?
  set -e
  if [ "$rc" -ne 2 ] || ! grep -q "usage:" "$dir/err"; then
    echo "'$bad' gave status $rc"; cat "$dir/err"; exit 1
  fi
done

# A scene outside the build is a clear error, not a crash.
set +e
run --scene 99 --frames 1 >/dev/null 2>"$dir/err"
rc=$?
set -e
[ "$rc" -eq 1 ] && grep -q "no scene with build index 99" "$dir/err"
echo "headless: ok"
