#!/usr/bin/env bash
# Asset folders a careless edit or a hostile one leaves behind: start-up
# stops at once with status 1 and a message naming the file and the problem;
# it never hangs, crashes or plays on.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Usage: check NAME WANT SETUP, SETUP runs in a fresh copy of assets/.
check() {
  local name="$1" want="$2" setup="$3"
  rm -rf "$dir/assets" "$dir/data"
  cp -r assets "$dir/assets"
  (cd "$dir/assets" && eval "$setup")
  set +e
  RARAVEDU_ASSETS="$dir/assets" timeout 60 "$bin" --headless --scene 2 --frames 5 \
    --data-dir "$dir/data" --log-level error >/dev/null 2>"$dir/err"
  local rc=$?
  set -e
  if [ "$rc" -ne 1 ] || ! grep -qF -- "$want" "$dir/err"; then
    echo "bad_assets: $name: status $rc (want 1), message:"
    cat "$dir/err"
    exit 1
  fi
}

check "map is a FIFO" "arena1.json: not a regular file" \
  'rm maps/arena1.json && mkfifo maps/arena1.json'
check "build without a map" "build.json:2:2: scenes must hold at least 2 entries, found 1" \
  "printf '{\"scenes\":\n [{\"name\":\"Loader\",\"kind\":\"loader\"}]}' > build.json"
check "number overflow" "build.json:1:49: number overflow" \
  "printf '{\"scenes\":[{\"name\":\"Loader\",\"kind\":\"loader\",\"x\":1e999}]}' > build.json"
check "deep nesting in a map" "arena1.json:1:73: nested deeper than 64 levels" \
  "python3 -c 'print(\"{\\\"name\\\": \" + \"[\" * 60000 + \"]\" * 60000 + \"}\")' > maps/arena1.json"
check "deep nesting in the ball list" "balls.json:1:82: nested deeper than 64 levels" \
  "python3 -c 'print(\"{\\\"balls\\\": [{\\\"name\\\": \" + \"[\" * 3000 + \"]\" * 3000 + \"}]}\")' > balls.json"
echo "bad_assets: ok"
