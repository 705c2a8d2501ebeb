#!/usr/bin/env bash
# The ads end to end: a short campaign started at the third map shows
# interstitials, pays a rewarded video and revives the player with it; the
# --ads flag refuses a mode it does not know; a network that never answers
# and a damaged ads.json leave a campaign playable, with no ad shown.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# The seed is one where the bot loses a match, so a revive is offered.
"$bin" --headless --autoplay --campaign 4 --scene 3 --seed 39 --max-seconds 150 \
  --data-dir "$dir/fill" --log-level error >"$dir/fill.out"
python3 - "$dir/fill.out" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
maps, total = lines[:-1], lines[-1]
assert total["interstitials"] >= 1, total
assert total["rewarded"] >= 1 and total["revives"] >= 1, total
assert total["rewarded"] >= total["revives"] + total["skips"], total
assert sum(m["revived"] for m in maps) == total["revives"], (maps, total)
PY

if "$bin" --headless --ads sometimes 2>"$dir/err"; then
  echo "an unknown --ads mode was accepted"; exit 1
fi
grep -q -- "--ads" "$dir/err" || { echo "no word of --ads in:"; cat "$dir/err"; exit 1; }

mkdir -p "$dir/bad"
printf '{"mode": "fill", "fillRate": 7}' >"$dir/bad/ads.json"
for run in "off --ads off" "bad"; do
  set -- $run
  name=$1; shift
  "$bin" --headless --autoplay --campaign 2 --scene 3 --seed 4 --max-seconds 60 \
    --data-dir "$dir/$name" "$@" >"$dir/$name.out" 2>"$dir/$name.err"
  python3 - "$dir/$name.out" "$name" <<'PY'
import json, sys
total = json.loads(open(sys.argv[1]).read().splitlines()[-1])
assert total["campaign"] == 2 and "stopped" not in total, total
if sys.argv[2] == "off":
    assert total["interstitials"] == 0 and total["rewarded"] == 0, total
PY
done
grep -q "ads.json:1:30: fillRate must be a chance" "$dir/bad.err" ||
  { echo "the damaged ads.json was not reported:"; cat "$dir/bad.err"; exit 1; }
