#!/usr/bin/env bash
# The bot on the skins panel: with gifts already opened it claims an
# unlocked skin by video (the claim puts it on) or, when all are claimed,
# puts on another one. Each match is played in the skin worn when it began,
# which must be an owned one, and the store ends with the last one worn.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

run() {  # name, gift level, claimed gifts
    "$bin" --headless --scene 2 --frames 2 --data-dir "$dir/$1" --log-level error >/dev/null
    python3 - "$dir/$1/prefs.db" "$2" "$3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT INTO prefs(key, kind, value) VALUES ('GiftLevel', 1, ?)", (int(sys.argv[2]),))
db.execute("INSERT INTO prefs(key, kind, value) VALUES ('GiftClaim', 3, ?)", (sys.argv[3],))
db.commit()
PY
    "$bin" --headless --autoplay --campaign 8 --seed 5 --max-seconds 60 \
      --data-dir "$dir/$1" --log-level error >"$dir/$1.out"
}
run wear 4 1111000
run claim 6 1100000

python3 - "$dir" <<'PY'
import json, sqlite3, sys
def read(name):
    lines = [json.loads(l) for l in open(f"{sys.argv[1]}/{name}.out") if l.startswith("{")]
    store = dict(sqlite3.connect(f"{sys.argv[1]}/{name}/prefs.db").execute(
        "select key, value from prefs"))
    return lines[:-1], lines[-1], store

maps, total, store = read("wear")
assert len(maps) == 8 and total["skinsWorn"] >= 1, total
skins = [m["skin"] for m in maps]
# A gift opened on the way may add a skin; every one worn is owned by the end.
owned = {i + 1 for i, c in enumerate(store["GiftClaim"]) if c == "1"}
assert {1, 2, 3, 4} <= owned and set(skins) <= owned and len(set(skins)) > 1, (skins, owned)
# Changes are the bot's own or a new gift's (claiming one puts it on).
changes = sum(a != b for a, b in zip(skins, skins[1:]))
assert changes <= total["skinsWorn"] + len(owned - {1, 2, 3, 4}), (skins, total)
assert store["SKIN"] == total["skin"] == skins[-1], (store, total, skins)

maps, total, store = read("claim")
assert len(maps) == 8 and total["skinVideos"] >= 1, total
claimed = store["GiftClaim"]
assert claimed[:2] == "11" and total["skinsClaimed"] == claimed[1:6].count("1") > 1, (claimed, total)
skins = [m["skin"] for m in maps]
# Only skins claimed by the end were worn, and a claimed one was put on.
assert all(s == 1 or claimed[s - 1] == "1" for s in skins), (skins, claimed)
assert any(s > 2 for s in skins), skins
print("bot_skins: worn", total["skin"], "claimed", claimed)
PY
