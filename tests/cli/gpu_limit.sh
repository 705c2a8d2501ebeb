#!/usr/bin/env bash
# --size against the GPU's own limits: under a virtual display, with the GL
# driver made to report a 1024-pixel limit (fixtures/small_gpu.c), a larger
# screenshot is refused before the first frame with the limit named and
# nothing written, while one at the limit is drawn.
# Usage: tests/cli/gpu_limit.sh path/to/raravedu
set -euo pipefail
game="$1"
run=()
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "gpu_limit: xvfb-run is missing"; exit 1; }
  run=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
if ldd "$game" 2>/dev/null | grep -q 'libasan\|libubsan'; then
  # The sanitizer runtime looks its functions up through dlsym before the
  # shim can, and the shim's dlsym cannot answer for it.
  echo "gpu_limit: skipped in a sanitizer build (the GL shim wraps dlsym)"
  exit 0
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cc -shared -fPIC -O2 -o "$dir/small_gpu.so" "$(dirname "$0")/fixtures/small_gpu.c" -ldl
small=(env SMALL_GPU_LIMIT=1024 LD_PRELOAD="$dir/small_gpu.so")

shoot() {  # size, png; prints the output, returns the game's status
  local status=0
  "${run[@]}" "${small[@]}" "$game" --screenshot "$2" --scene 0 --frames 2 --size "$1" \
    --data-dir "$dir/data" >"$dir/out" 2>&1 || status=$?
  cat "$dir/out"
  return "$status"
}

for size in 1025x600 600x1100; do
  if out=$(shoot "$size" "$dir/big.png"); then
    echo "$out"; echo "gpu_limit: $size was accepted on a 1024-pixel GPU"; exit 1
  fi
  echo "$out" | grep -q "frame is beyond this GPU's limit of 1024 pixels a side" || {
    echo "$out"; echo "gpu_limit: $size refused without naming the limit"; exit 1
  }
  [ ! -e "$dir/big.png" ] || { echo "gpu_limit: a refused size still wrote a picture"; exit 1; }
done

out=$(shoot 1024x600 "$dir/fits.png") || {
  echo "$out"; echo "gpu_limit: a size at the limit was refused"; exit 1
}
echo "$out" | grep -q "GPU's limit" && { echo "$out"; echo "gpu_limit: the limit was not applied as reported"; exit 1; }
[ -s "$dir/fits.png" ] || { echo "$out"; echo "gpu_limit: no picture at the limit"; exit 1; }
echo "gpu_limit: sizes beyond the GPU's limit refused up front, one at it drawn"
