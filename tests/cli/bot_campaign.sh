#!/usr/bin/env bash
# Three maps along the road a player takes from the loader of a fresh
# install, then the saved progress: the coins are the sum of what the maps
# paid, every won map carries its star code and opened the next one, and
# the last map played is the one the road went on to. A map that runs past
# 25 s of play is given up through the pause panel's restart, which keeps
# the run short and takes that road too.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$bin" --headless --autoplay --campaign 3 --seed 2 --max-seconds 25 \
  --data-dir "$dir/data" --log-level error >"$dir/out"
python3 - "$dir/out" "$dir/data/prefs.db" <<'PY'
import json, sqlite3, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
last = len(json.load(open("assets/build.json"))["scenes"]) - 1  # the final map scene
maps, total = lines[:-1], lines[-1]
assert len(maps) == 3 and total["campaign"] == 3, lines
assert maps[0]["scene"] == 1, maps[0]  # a fresh install opens the tutorial
for m in maps:
    assert m["result"] in ("finished", "lose", "dead", "timeout"), m
    assert m["rssKb"] > 0, m
for prev, nxt in zip(maps, maps[1:]):
    # A won or skipped map goes on to the next scene (the last wraps to the
    # tutorial); any other result plays the same map again, unless the bot
    # picked another from the map list between them.
    on = prev["result"] == "finished" or prev.get("skipped", False)
    want = (prev["scene"] % last) + 1 if on else prev["scene"]
    assert nxt["scene"] == want or total["mapsPicked"] > 0, (prev, nxt)
# What the maps paid, less what the store charged, plus the store's cash videos.
store_cash = 150 * total["cashGranted"] - total["coinsSpent"]
assert total["coins"] == sum(m["coinsEarned"] for m in maps) + store_cash, (total, maps)
assert total["finished"] == sum(m["result"] == "finished" for m in maps), total

def stars(score):
    return 9 if score >= 1000 else 7 if score >= 900 else 5

codes = [1] + [0] * (last - 1)  # the tutorial open, every arena locked
opened = 1
for m in maps:
    if m["result"] == "finished":
        i = m["scene"] - 1
        codes[i] = max(codes[i], stars(m["score"]))
        opened = max(opened, m["scene"] + 1)
store = dict(sqlite3.connect(sys.argv[2]).execute("select key, value from prefs"))
assert store["Coins"] == total["coins"], (store, total)
for i in range(1, min(opened, last)):
    codes[i] = max(codes[i], 1)  # a won map opened the next one
saved = store["MAPS"]
assert len(saved) == last and [int(c) for c in saved] == codes, (saved, codes)
assert store["LastMap"] == total["nextScene"], (store, total)
# Where the gifts and skins stand, as stored (absent keys: their defaults).
assert total["coinsEarned"] == sum(m["coinsEarned"] for m in maps), total
assert total["giftLevel"] == int(store.get("GiftLevel", 1)), (total, store)
assert total["skin"] == int(store.get("SKIN", 1)), (total, store)
assert total["skinsClaimed"] == store.get("GiftClaim", "1000000")[1:6].count("1"), total
PY
echo "bot_campaign: ok"
