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
