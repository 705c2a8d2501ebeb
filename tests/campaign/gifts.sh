#!/usr/bin/env bash
# Forty maps from a fresh install with the desktop's ad network: the bot
# watches some videos (the bonus, the speed-ups) and opens every gift it
# unlocks, so the gifts fill, at least one opens, its skin is claimed and
# worn; every coin earned, paid by video and spent is in the balance.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin" --headless --autoplay --campaign 40 --seed "${GIFTS_SEED:-3}" --max-seconds 300 \
  --data-dir "$dir/data" --log-level error >"$dir/out"
python3 - "$dir/out" "$dir/data/prefs.db" <<'PY'
import json, sqlite3, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
maps, total = lines[:-1], lines[-1]
assert total["campaign"] == 40 and len(maps) == 40, total
db = sqlite3.connect(sys.argv[2])
prefs = dict(db.execute("select key, value from prefs"))
assert total["giftLevel"] >= 2 and total["giftLevel"] == int(prefs["GiftLevel"]), (total, prefs)
assert total["skinsClaimed"] >= 1, total
claims = prefs["GiftClaim"]
assert total["skinsClaimed"] == claims[1:6].count("1"), (total, claims)
assert 2 <= total["skin"] <= 6 and claims[total["skin"] - 1] == "1", (total, claims)
# A claimed skin is only ever an unlocked one.
assert all(c != "1" for c in claims[total["giftLevel"]:6]), (total, claims)
# Maps earn, the store's cash video pays 150 a showing, purchases spend.
assert total["coinsEarned"] == sum(m["coinsEarned"] for m in maps), total
balance = total["coinsEarned"] + 150 * total["cashGranted"] - total["coinsSpent"]
assert total["coins"] == balance, total
assert total["coins"] == int(prefs["Coins"]), (total, prefs)
print("gifts:", {k: total[k] for k in ("giftLevel", "skinsClaimed", "skin", "rewarded", "coins")})
PY
