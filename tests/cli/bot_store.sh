#!/usr/bin/env bash
# A campaign with coins to spend: between maps the bot buys ball kinds and
# skill levels in the store, and the next match is played with them. Each
# match line's ball kind, launch and walking speed must be what the store
# had sold by then, the bought ones must show up in play, and the balance
# must be what the maps paid less what the labels said was spent (plus the
# cash videos watched).
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# A first start makes the store; then the player is given coins.
"$bin" --headless --scene 2 --frames 2 --data-dir "$dir/data" --log-level error >/dev/null
python3 - "$dir/data/prefs.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT INTO prefs(key, kind, value) VALUES ('Coins', 1, 2000) "
           "ON CONFLICT(key) DO UPDATE SET kind = 1, value = 2000")
db.commit()
PY
"$bin" --headless --autoplay --campaign 6 --seed 4 --max-seconds 25 \
  --data-dir "$dir/data" --log-level error >"$dir/out"
python3 - "$dir/out" "$dir/data/prefs.db" <<'PY'
import json, sqlite3, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
maps, total = lines[:-1], lines[-1]
assert len(maps) == 6, lines
assert total["ballsBought"] >= 1 and total["levelsBought"] >= 1, total
# What is in use at the end was in use in the last match.
last = maps[-1]
assert last["ballKind"] == total["ballInUse"], (last, total)
assert last["launchSpeed"] == 25 + total["forceLevel"] - 1, (last, total)
assert last["walkSpeed"] == 9 + 0.5 * (total["speedLevel"] - 1), (last, total)
# A bought kind and a bought level were played with.
assert any(m["ballKind"] > 0 for m in maps if not m["tutorial"]), maps
assert any(m["launchSpeed"] > 25 or m["walkSpeed"] > 9 for m in maps if not m["tutorial"]), maps
# Levels only rise from match to match, one purchase at a time.
arenas = [m for m in maps if not m["tutorial"]]
for prev, nxt in zip(arenas, arenas[1:]):
    assert nxt["launchSpeed"] >= prev["launchSpeed"] and nxt["walkSpeed"] >= prev["walkSpeed"]
paid = sum(m["coinsEarned"] for m in maps)
assert total["coins"] == 2000 + paid - total["coinsSpent"] + 150 * total["cashGranted"], (total, paid)
assert total["coins"] >= 0, total
store = dict(sqlite3.connect(sys.argv[2]).execute("select key, value from prefs"))
assert store["Coins"] == total["coins"], (store, total)
assert store["BALL"] == total["ballInUse"] and store["SPEED"] == total["speedLevel"], store
owned = store["BALLS"]
assert owned[0] == "1" and owned.count("1") == total["ballsOwned"] == 1 + total["ballsBought"], (
    owned, total)
PY
