#!/usr/bin/env bash
# The whole campaign from a fresh install, the way a player goes on (next
# map after a win, retry after a loss): the final arena, once won, shows the
# last-map panel and going on from it opens the tutorial again. A loss costs
# one more map, so the run allows one retry per arena on top of the 34 maps
# (loader's tutorial, 32 arenas, the tutorial after them).
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
seed="${LAST_MAP_SEED:-3}"
"$bin" --headless --autoplay --campaign "${LAST_MAP_RUN:-66}" --seed "$seed" --max-seconds 300 \
  --data-dir "$dir/data" --log-level error >"$dir/out"
python3 - "$dir/out" "$dir/data/prefs.db" <<'PY'
import json, sqlite3, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
maps = lines[:-1]
last = len(json.load(open("assets/build.json"))["scenes"]) - 1
assert last == 33, last
ends = [i for i, m in enumerate(maps) if m.get("lastMapPanel")]
assert ends, "the last map was never completed: " + " ".join(
    f"{m['scene']}:{m['result']}" for m in maps)
end = maps[ends[0]]
assert end["scene"] == last and end["result"] == "finished", end
# No other map shows the panel, and going on after the last map opens the tutorial.
assert all(maps[i]["scene"] == last for i in ends), ends
assert ends[0] + 1 == len(maps) or maps[ends[0] + 1]["scene"] == 1, maps[ends[0] + 1]
store = dict(sqlite3.connect(sys.argv[2]).execute("select key, value from prefs"))
saved = store["MAPS"]
assert len(saved) == last and all(c in "579" for c in saved[1:]), saved
print(f"last_map: the final arena won on map {ends[0] + 1} of the run; MAPS {saved}")
PY
