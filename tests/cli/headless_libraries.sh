#!/usr/bin/env bash
# A run without a window never loads SDL (nor the window system and sound
# libraries under it): it is opened when a window or a sound device is.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

LD_DEBUG=files "$bin" --headless --scene 2 --frames 1 --data-dir "$dir/data" --log-level warn \
  >/dev/null 2>"$dir/loader"
# The loader names every library it opens, at start and later.
grep -q "file=libc.so.6" "$dir/loader" || { echo "no loader trace"; exit 1; }
if grep -E "file=lib(SDL2|X11|pulse|wayland-client|asound)[-.]" "$dir/loader"; then
  echo "a headless run loaded the libraries above"
  exit 1
fi

# Without SDL at all, a headless run still plays and a window run refuses
# with the loader's reason. Hiding the library takes a private mount
# namespace, so this part runs only where one can be made (root).
# awk reads to the end: leaving early would kill ldconfig with SIGPIPE,
# which pipefail turns into a failed check.
sdl=$(ldconfig -p | awk '/libSDL2-2.0.so.0 .*x86-64|libSDL2-2.0.so.0 .*AArch64/ && !found {print $NF; found = 1}')
if [ -n "$sdl" ] && unshare -m true 2>/dev/null; then
  real=$(readlink -f "$sdl")
  unshare -m bash -c '
    mount --bind /dev/null "$1" || exit 3
    "$2" --headless --scene 2 --frames 1 --data-dir "$3/data" --log-level warn >"$3/headless" || exit 4
    set +e
    DISPLAY="${DISPLAY:-:0}" "$2" --scene 2 --quit-after-first-frame --data-dir "$3/data" 2>"$3/window"
    [ $? -eq 1 ] || exit 5
  ' _ "$real" "$bin" "$dir" || { echo "without SDL: step $? failed"; cat "$dir/window" 2>/dev/null; exit 1; }
  grep -q '"stateHash"' "$dir/headless"
  grep -q "SDL cannot be loaded" "$dir/window" || { cat "$dir/window"; exit 1; }
fi
