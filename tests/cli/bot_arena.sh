#!/usr/bin/env bash
# The bot plays the first arena to its end. Whatever the result, the
# counters agree with each other and, when won, the score and the coins are
# what the finished count computes. A won match lasts minutes of game time,
# which a sanitizer build plays about as slowly as real time; there the
# seed is one whose match ends within a minute (the player knocked out).
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

seed=29  # won in about a minute and a half
if grep -q libasan <<<"$(ldd "$bin")"; then
  seed=15  # knocked out in under a minute
fi
result=$("$bin" --headless --autoplay --scene 2 --seed "$seed" --until-end --max-seconds 600 \
  --data-dir "$dir/data" --log-level error | tail -n 1)
python3 - "$result" <<'PY'
import json, sys
a = json.loads(sys.argv[1])
assert a["scene"] == 2 and a["result"] in ("finished", "lose", "dead"), a
assert a["totalEnemies"] == 5 and a["totalBalls"] == 10, a
assert 0 <= a["deadEnemies"] <= a["totalEnemies"], a
assert a["totalShoots"] >= a["deadEnemies"], a
assert 0 <= a["ballsOut"] <= a["totalBalls"], a
assert a["ballsAvailable"] == a["totalBalls"] - a["ballsOut"], a
assert a["secondsUsed"] == 60 * a["minutesPlay"] + a["secondsPlay"], a
assert a["totalShoots"] == a["throwsTapped"], a  # every throw was a tap of the bot
if a["result"] == "finished":
    assert a["deadEnemies"] == a["totalEnemies"], a
    score = (max(0, 500 - 5 * a["totalShoots"]) + 50 * a["deadEnemies"]
             + 10 * a["ballsAvailable"] + 360 - 60 * a["minutesPlay"] - a["secondsPlay"])
    assert a["score"] == score, (a, score)
    assert a["coinsEarned"] == int(score / 100) and a["coins"] == a["coinsEarned"], a
else:
    assert "score" not in a and a["coinsEarned"] == 0, a
if a["result"] == "lose":
    assert a["ballsOut"] == a["totalBalls"], a
print(f"bot_arena: seed {a['seed']}: {a['result']} after {a['secondsUsed']} s, "
      f"{a['deadEnemies']} of {a['totalEnemies']} knocked out with {a['totalShoots']} throws")
PY
echo "bot_arena: ok"
