#!/usr/bin/env bash
# The map scenes run headless without a warning or an error, and the same
# seed replays the same match.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

for scene in 1 2; do
  "$bin" --headless --data-dir "$dir/data" --log-level warn --scene "$scene" --frames 600 \
    --seed 3 >"$dir/out" 2>"$dir/err"
  if [ -s "$dir/err" ]; then
    echo "scene $scene wrote warnings or errors:"; cat "$dir/err"; exit 1
  fi
  again=$("$bin" --headless --data-dir "$dir/data2" --log-level warn --scene "$scene" \
    --frames 600 --seed 3 | tail -n 1)
  python3 - "$(tail -n 1 "$dir/out")" "$again" "$scene" <<'PY'
import json, sys
a, b = (json.loads(x) for x in sys.argv[1:3])
assert a["scene"] == int(sys.argv[3]) and a["frames"] == 600, a
assert a["stateHash"] == b["stateHash"], (a, b)
PY
done
echo "arena: ok"
