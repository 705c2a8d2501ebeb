#!/usr/bin/env bash
# The bot plays the tutorial from a fresh install to its end: finished with
# the tutorial's 1000 points, 10 coins awarded and written to the store, the
# map rated three stars and the next one opened.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$bin" --headless --autoplay --scene 1 --seed 4 --until-end --max-seconds 120 \
  --data-dir "$dir/data" --log-level warn >"$dir/out"
python3 - "$(tail -n 1 "$dir/out")" "$dir/data/prefs.db" <<'PY'
import json, sqlite3, sys
r = json.loads(sys.argv[1])
assert r["scene"] == 1 and r["result"] == "finished", r
assert r["score"] == 1000 and r["coinsEarned"] == 10 and r["coins"] == 10, r
assert r["totalShoots"] >= 3, r  # three dummies need three hits at least
store = dict(sqlite3.connect(sys.argv[2]).execute("select key, value from prefs"))
assert store.get("Coins") == 10, store
assert str(store.get("MAPS", "")).startswith("91"), store
assert store.get("LastMap") == 1, store
PY
echo "bot_tutorial: ok"
