#!/usr/bin/env bash
# The bot with coins to spend looks up a skill's levels ("?" on the upgrade
# panel) before buying, comes back through UPGRADES and still buys; on a
# map errand it opens the privacy page from the map list and still plays
# the map it picks.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin" --headless --scene 2 --frames 2 --data-dir "$dir/data" --log-level error >/dev/null
python3 - "$dir/data/prefs.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT INTO prefs(key, kind, value) VALUES ('Coins', 1, 2000) "
           "ON CONFLICT(key) DO UPDATE SET kind = 1, value = 2000")
db.commit()
PY
"$bin" --headless --autoplay --campaign 8 --seed 2 --max-seconds 25 \
  --data-dir "$dir/data" --log-level info >"$dir/out" 2>"$dir/log"
python3 - "$dir/out" "$dir/log" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
log = open(sys.argv[2]).read()
maps, total = lines[:-1], lines[-1]
assert len(maps) == 8, total
assert total["skillPages"] >= 1 and total["levelsBought"] >= total["skillPages"], total
assert total["privacyPages"] >= 1 and total["mapsPicked"] >= 1, total
assert "<MAP MENU> privacy page requested" in log, "no privacy request logged"
print("bot_skill_pages:", {k: total[k] for k in ("skillPages", "levelsBought", "privacyPages")})
PY
