#!/usr/bin/env bash
# A long campaign (SOAK_MAPS maps, 200 by default) under the sanitizers with
# leak detection: map after map with scene reloads, retries after losses,
# restarts of maps that run too long, revives when they are offered. It must
# not crash or leak, and the resident memory after the last map must stay
# within 10 % of what it was after map 10.
# Usage: tests/soak/campaign.sh path/to/raravedu   (scripts/soak builds and runs it)
set -euo pipefail
bin="$1"
maps="${SOAK_MAPS:-200}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# A small quarantine, as scripts/soak explains; leak detection always.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:allocator_release_to_os_interval_ms=1000}:detect_leaks=1"

set +e
"$bin" --headless --autoplay --campaign "$maps" --seed "${SOAK_SEED:-1}" --max-seconds 300 \
  --data-dir "$dir/data" --log-level error >"$dir/out" 2>"$dir/err"
rc=$?
set -e
if [ "$rc" -ne 0 ] || grep -q "Sanitizer" "$dir/err"; then
  echo "soak: the run failed with status $rc"
  tail -n 60 "$dir/err"
  exit 1
fi
python3 - "$dir/out" "$maps" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
maps, total = lines[:-1], lines[-1]
want = int(sys.argv[2])
assert len(maps) == want and total["campaign"] == want, (len(maps), total)
results = {}
for m in maps:
    results[m["result"]] = results.get(m["result"], 0) + 1
early = maps[min(9, want - 1)]["rssKb"]
late = maps[-1]["rssKb"]
ratio = late / early
print(f"soak: {want} maps {results}, {total['retries']} retries, {total['revives']} revives, "
      f"{total['forcedReloads']} forced reloads; "
      f"resident {early} kB after map {min(10, want)}, {late} kB after map {want} "
      f"({ratio:.3f}), peak {total['peakRssKb']} kB; {total['wallMs'] / 1000:.0f} s wall, "
      f"{total['wallMs'] / 1000 / want:.1f} s a map")
assert ratio <= 1.10, f"resident memory grew by {100 * (ratio - 1):.1f} %"
PY
echo "soak: ok"
