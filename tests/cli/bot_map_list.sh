#!/usr/bin/env bash
# The bot back on an early map with twenty won: on its map errands it drags
# the list to the furthest open map, which lies out of sight, and plays it.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin" --headless --scene 2 --frames 2 --data-dir "$dir/data" --log-level error >/dev/null
python3 - "$dir/data/prefs.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE prefs SET value = 3 WHERE key = 'LastMap'")
db.execute("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES ('MAPS', 3, ?)",
           ("9" * 20 + "1" + "0" * 12,))
db.commit()
PY
"$bin" --headless --autoplay --campaign 8 --seed 4 --max-seconds 60 \
  --data-dir "$dir/data" --log-level error >"$dir/out"
python3 - "$dir/out" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
maps, total = lines[:-1], lines[-1]
scenes = [m["scene"] for m in maps]
assert len(maps) == 8 and total["mapsPicked"] >= 1 and total["mapScrolls"] >= 1, (scenes, total)
# Map 21 is build index 21; nothing between 8 and 20 was played on the way.
assert 21 in scenes and not any(8 <= s <= 20 for s in scenes), scenes
print("bot_map_list:", scenes, "scrolls", total["mapScrolls"])
PY
