#!/usr/bin/env bash
# The same seed plays the same match: two bot runs of the first arena (20 s
# of play: walking, fetching, throwing, enemies answering) give the
# same summary and the same world state, the wall time aside.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

run() {
  "$bin" --headless --autoplay --scene 2 --seed 5 --until-end --max-seconds 20 \
    --data-dir "$dir/$1" --log-level error | tail -n 1
}
python3 - "$(run a)" "$(run b)" <<'PY'
import json, sys
a, b = (json.loads(x) for x in sys.argv[1:3])
assert a["throwsTapped"] > 0, a  # the bot did play
a.pop("wallMs"); b.pop("wallMs")
assert a == b, (a, b)
PY
echo "bot_replay: ok"
