#!/usr/bin/env bash
# On X11 the window's context comes through EGL (SDL's GLX start makes a
# context of its own first); where EGL has no driver the window still opens,
# through GLX, and draws its first arena frame.
# Usage: tests/cli/window_egl.sh path/to/raravedu
set -euo pipefail
run=()
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "window_egl: xvfb-run is missing"; exit 1; }
  run=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"  # as in screenshot.sh
unset SDL_VIDEO_X11_FORCE_EGL
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
check() {  # check WHAT [env...]: the run opens its window through WHAT and shows a frame
  local what=$1 out
  shift
  out=$(env "$@" "${run[@]}" "$game" --scene 2 --quit-after-first-frame --size 270x480 \
    --data-dir "$dir/data" 2>&1) || { echo "$out"; echo "window_egl: the run failed ($*)"; exit 1; }
  grep -qE "^window: [0-9]+x[0-9]+ pixels, OpenGL .* through $what$" <<<"$out" || {
    echo "$out"; echo "window_egl: the window did not open through $what ($*)"; exit 1
  }
  grep -q "^<APP> first frame of scene 2 shown" <<<"$out" || {
    echo "$out"; echo "window_egl: no first frame through $what ($*)"; exit 1
  }
}
game=$1
check EGL
check GLX __EGL_VENDOR_LIBRARY_FILENAMES="$dir/no-such-vendor.json"
check GLX SDL_VIDEO_X11_FORCE_EGL=0
echo "window_egl: ok"
