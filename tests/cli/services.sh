#!/usr/bin/env bash
# The game's services from the command line: a short campaign's level
# reports come back out of --analytics-report as the campaign saw them; the
# first run's two reminders wait in the store until --deliver-reminders
# finds them due, and are shown (here: logged) once; --dump-ui shows the
# intro's start button in the language asked for.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# No desktop notifications from a test, whatever session it runs in.
unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR="$dir"

"$bin" --headless --autoplay --campaign 2 --seed 2 --max-seconds 25 \
  --data-dir "$dir/data" --log-level error >"$dir/campaign"
"$bin" --analytics-report --data-dir "$dir/data" >"$dir/report"
python3 - "$dir/campaign" "$dir/report" <<'PY'
import json, sys
played = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")][:-1]
report = [json.loads(l) for l in open(sys.argv[2])]
maps, total = report[:-1], report[-1]
assert total["total"] is True and total["sessions"] == 1, total
finished = sum(m["result"] == "finished" for m in played)
assert total["finishes"] + total["skips"] == finished, (total, played)
for line in maps:
    mine = [m for m in played if m["scene"] == line["map"]]
    assert mine, (line, played)
    assert line["finishes"] == sum(m["result"] == "finished" for m in mine), (line, mine)
    if line["map"] > 1:  # the tutorial has no start button
        assert line["starts"] == len(mine), (line, mine)
    if line["finishes"]:
        best = max(m["score"] for m in mine if m["result"] == "finished")
        assert line["bestScore"] == best, (line, mine)
PY

# A folder the game never ran in: only a total line, and no store is made.
"$bin" --analytics-report --data-dir "$dir/none" >"$dir/empty"
[ "$(wc -l <"$dir/empty")" -eq 1 ] && grep -q '"events":0' "$dir/empty"
[ ! -e "$dir/none/prefs.db" ]

out=$("$bin" --deliver-reminders --data-dir "$dir/data" --log-level error)
[ "$out" = '{"delivered":0,"pending":2}' ] || { echo "before: $out"; exit 1; }
python3 - "$dir/data/prefs.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE notifications SET fire_ms = fire_ms - 49 * 3600 * 1000")
db.commit()
PY
"$bin" --deliver-reminders --data-dir "$dir/data" >"$dir/deliver" 2>"$dir/log"
grep -q '{"delivered":2,"pending":0}' "$dir/deliver" || { cat "$dir/deliver"; exit 1; }
grep -q "Reminder (not shown on this desktop): Zibbora: " "$dir/log" || { cat "$dir/log"; exit 1; }
out=$("$bin" --deliver-reminders --data-dir "$dir/data" --log-level error)
[ "$out" = '{"delivered":0,"pending":0}' ] || { echo "again: $out"; exit 1; }

for lang in BR:JOGAR US:START ES:JUGAR; do
  "$bin" --headless --scene 2 --frames 30 --language "${lang%%:*}" --dump-ui \
    --data-dir "$dir/ui" --log-level error >"$dir/ui.out"
  python3 - "$dir/ui.out" "${lang##*:}" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
ui = [l for l in lines if "kind" in l]
start = [l for l in ui if l["kind"] == "button" and l["text"] == sys.argv[2]]
assert len(start) == 1, [l for l in ui if l["kind"] == "button"]
b = start[0]
assert b["panel"] == "menuIntro" and b["interactable"] is True, b
r = b["rect"]
assert r["w"] > 50 and r["h"] > 20 and 0 <= r["x"] and r["x"] + r["w"] <= 540, b
assert all(l["kind"] in ("text", "image", "button") for l in ui), ui
PY
done

# The dump is for headless runs only.
set +e
"$bin" --dump-ui --frames 1 >/dev/null 2>"$dir/err"
rc=$?
set -e
[ "$rc" -eq 2 ]
echo "services: ok"
