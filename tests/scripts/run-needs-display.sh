#!/usr/bin/env bash
# scripts/run.sh without a display refuses at once, before installing or
# building, and says how to give one; the display check accepts what Qt can
# start on and refuses the rest.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The road as a user takes it: no display at all. A build folder that must
# stay absent shows that nothing was built.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="$work/out"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KB_BUILD_DIR="$work/build" \
  timeout 20 "$root/scripts/run.sh" >"$out" 2>&1
rc=$?
[ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "run.sh without a display ended with $rc"
grep -q "needs a display" "$out" || fail "no word of the display: $(cat "$out")"
grep -qF "xvfb-run -a scripts/run.sh" "$out" || fail "no way to give a display: $(cat "$out")"
[ ! -e "$work/build" ] || fail "run.sh began to build"
grep -q "Installing" "$out" && fail "run.sh began to install"

# The check alone: environment -> expected result (0 runs, 1 refused).
check() {
  local expected="$1"; shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$root/scripts/need-display.sh" >/dev/null 2>&1
  local rc=$?
  [ "$rc" -eq "$expected" ] || fail "need-display.sh with '$*' gave $rc, expected $expected"
}
check 1
check 0 DISPLAY=:99
check 0 WAYLAND_DISPLAY=wayland-0
check 0 DISPLAY=:99 QT_QPA_PLATFORM=xcb
check 1 WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=xcb
check 1 DISPLAY=:99 QT_QPA_PLATFORM=wayland
check 0 DISPLAY=:99 "QT_QPA_PLATFORM=wayland;xcb"
check 0 QT_QPA_PLATFORM=offscreen
check 0 QT_QPA_PLATFORM=vnc:size=800x600
check 1 QT_QPA_PLATFORM=xcb
check 1 DISPLAY= WAYLAND_DISPLAY=
exit $failed
