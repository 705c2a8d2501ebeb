#!/usr/bin/env bash
# The whole campaign from a fresh install, the way a player goes on (next
# map after a win, retry after a loss, a revive on a map's first knock-out,
# sometimes a skip after repeated losses): the final
# arena, once won, shows the last-map panel, and going on from it opens the
# tutorial again. The run is stopped once the map after the final arena has
# been played; LAST_MAP_RUN caps the maps it may take (losses cost maps).
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$bin" "$dir" "${LAST_MAP_SEED:-3}" "${LAST_MAP_RUN:-400}" <<'PY'
import json, sqlite3, subprocess, sys
binary, work, seed, cap = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
last = len(json.load(open("assets/build.json"))["scenes"]) - 1
assert last == 33, last
run = subprocess.Popen([binary, "--headless", "--autoplay", "--campaign", cap, "--seed", seed,
                        "--max-seconds", "300", "--data-dir", work + "/data",
                        "--log-level", "error"], stdout=subprocess.PIPE, text=True)
maps, end = [], None
for line in run.stdout:
    if not line.startswith("{"):
        continue
    m = json.loads(line)
    if "campaign" in m:
        break
    maps.append(m)
    if m.get("lastMapPanel") and end is None:
        end = len(maps) - 1
    if end is not None and len(maps) > end + 1:
        break  # the map after the final arena has been played
run.terminate()
run.wait()
assert end is not None, "the last map was never completed in %s maps: %s" % (
    len(maps), " ".join(f"{m['scene']}:{m['result']}" for m in maps))
e = maps[end]
assert e["scene"] == last and e["result"] == "finished", e
assert all(m["scene"] == last for m in maps if m.get("lastMapPanel")), maps
assert end + 1 == len(maps) - 1 and maps[end + 1]["scene"] == 1, maps[end + 1:]
store = dict(sqlite3.connect(work + "/data/prefs.db").execute("select key, value from prefs"))
saved = store["MAPS"]
# Record k belongs to build index k + 1. A won map carries its stars; a map
# only ever skipped keeps its code (open, or still locked behind another skip).
won = {m["scene"] for m in maps if m["result"] == "finished"}
skipped = {m["scene"] for m in maps if m.get("skipped")}
assert len(saved) == last, saved
for k, c in enumerate(saved[1:], start=1):
    scene = k + 1
    if scene in won:
        assert c in "579", (scene, saved)
    else:
        assert scene in skipped and c in "01", (scene, saved)
print(f"last_map: the final arena won on map {end + 1} of the run; MAPS {saved}")
PY
