#!/usr/bin/env bash
# The bot plays every arena of the build over 8 seeds and prints a table:
# map, enemies, wins, median seconds and median score. Fails when an arena
# is never won, always won quickly (every seed in under 30 s), or ends in a
# time-out on more than 2 seeds (the bot stuck: a ball or the player
# trapped). ARENA_SEEDS and ARENA_JOBS change the seeds and the parallelism;
# ARENA_SCENES limits the run to some build indices ("3 4 9").
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$bin" "$dir" <<'PY'
import concurrent.futures, json, os, statistics, subprocess, sys

binary, work = sys.argv[1], sys.argv[2]
seeds = [int(s) for s in os.environ.get("ARENA_SEEDS", "1 2 3 4 5 6 7 8").split()]
jobs = int(os.environ.get("ARENA_JOBS", os.environ.get("RARAVEDU_JOBS", "4")))
build = json.load(open("assets/build.json"))["scenes"]
scenes = [i for i, s in enumerate(build) if s["kind"] == "map" and i >= 2]
if os.environ.get("ARENA_SCENES"):
    scenes = [int(s) for s in os.environ["ARENA_SCENES"].split()]

def play(scene, seed):
    data = os.path.join(work, f"{scene}-{seed}")
    out = subprocess.run([binary, "--headless", "--autoplay", "--scene", str(scene), "--seed",
                          str(seed), "--until-end", "--max-seconds", "600", "--data-dir", data,
                          "--log-level", "error"], capture_output=True, text=True)
    lines = [l for l in out.stdout.splitlines() if l.startswith("{")]
    if out.returncode != 0 or not lines:
        return scene, seed, {"result": "crash", "error": out.stderr[-400:]}
    return scene, seed, json.loads(lines[-1])

runs = {}
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for scene, seed, r in pool.map(lambda a: play(*a), [(s, k) for s in scenes for k in seeds]):
        runs.setdefault(scene, []).append(r)

failures = []
print(f"{'map':<10} {'enemies':>7} {'wins':>6} {'timeouts':>8} {'med s':>6} {'med score':>9}")
for scene in scenes:
    rs = runs[scene]
    name = build[scene]["name"]
    won = [r for r in rs if r["result"] == "finished"]
    timeouts = sum(r["result"] == "timeout" for r in rs)
    crashes = [r for r in rs if r["result"] == "crash"]
    enemies = next((r["totalEnemies"] for r in rs if "totalEnemies" in r), 0)
    secs = statistics.median(r["secondsUsed"] for r in won) if won else 0
    score = statistics.median(r["score"] for r in won) if won else 0
    print(f"{name:<10} {enemies:>7} {len(won):>3}/{len(rs):<2} {timeouts:>8} {secs:>6.0f} "
          f"{score:>9.0f}")
    if crashes:
        failures.append(f"{name}: the game failed: {crashes[0]['error']}")
    if not won:
        failures.append(f"{name}: never won in {len(rs)} seeds")
    elif len(won) == len(rs) and all(r["secondsUsed"] < 30 for r in won):
        failures.append(f"{name}: always won in under 30 s: too easy")
    if timeouts > 2:
        failures.append(f"{name}: {timeouts} time-outs: the bot got stuck")
for f in failures:
    print("arenas: " + f)
sys.exit(1 if failures else 0)
PY
