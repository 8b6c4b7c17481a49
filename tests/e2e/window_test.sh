#!/usr/bin/env bash
# The real program under a virtual display: it opens the window "Menhirwarden"
# at 1280 x 800 showing the front end, and it refuses to start (exit 101, no
# window) when the local data folder cannot be resolved.
set -euo pipefail
exe=$(realpath "$1")
if [ -z "${MW_E2E_UNDER_XVFB:-}" ]; then
  export MW_E2E_UNDER_XVFB=1
  exec "$(dirname "$0")/with-xvfb.sh" 1600x1000 "$0" "$exe"
fi

work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/stderr" ] && sed 's/^/  stderr: /' "$work/stderr"; exit 1; }

# 1. Neither XDG_DATA_HOME nor HOME: start-up fails before any window exists.
set +e
env -u XDG_DATA_HOME -u HOME "$exe" 2>"$work/stderr" >/dev/null &
pid=$!
seen_window=no
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  xdotool search --onlyvisible --name '^Menhirwarden$' >/dev/null 2>&1 && seen_window=yes
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid" 2>/dev/null
  wait "$pid"
  pid=
  fail "the program kept running without a data folder"
fi
wait "$pid"; code=$?
pid=
set -e
[ "$code" = 101 ] || fail "expected exit code 101 without a data folder, got $code"
grep -q '^Failed to setup app: \|Failed to setup app: ' "$work/stderr" || fail "no 'Failed to setup app: ' report"
[ "$seen_window" = no ] || fail "a window opened although start-up failed"
echo "ok - no data folder: exit 101, 'Failed to setup app: ', no window"

# 2. A normal start: the window, its size, and the page painted in it.
mkdir -p "$work/data"
XDG_DATA_HOME="$work/data" MW_DESKTOP_UPDATES=0 MW_DESKTOP_PREFETCH=0 MW_DESKTOP_SERVER=http://127.0.0.1:9 \
  "$exe" 2>"$work/stderr" >/dev/null &
pid=$!
# xdotool's search walks every window on the display; one that goes away
# meanwhile (start-up makes and drops a few) ends it with an X error, so it
# is asked again until the window shows, the app ends or a minute passes.
wid=
for _ in $(seq 1 600); do
  wid=$(xdotool search --onlyvisible --name '^Menhirwarden$' 2>/dev/null | head -n 1) || true
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$wid" ] || fail "no window titled Menhirwarden"
# The window is found as soon as it exists; give it a moment to take its size.
for _ in $(seq 1 50); do
  geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "1280x800" ] && break
  sleep 0.2
done
[ "$geometry" = "1280x800" ] || fail "window geometry is $geometry, expected 1280x800"
echo "ok - window 'Menhirwarden' of 1280x800"

# A blank web view is one flat colour; the front end paints text and artwork.
painted=no
for _ in $(seq 1 60); do
  import -window "$wid" "$work/shot.png" 2>/dev/null || true
  if [ -f "$work/shot.png" ]; then
    histogram=$(convert "$work/shot.png" -format %c histogram:info:- 2>/dev/null || true)
    colours=$(printf '%s\n' "$histogram" | grep -c . || true)
    if [ "$colours" -gt 32 ]; then painted=yes; break; fi
  fi
  sleep 0.5
done
mkdir -p "${MW_E2E_ARTIFACTS:-$work}"
cp "$work/shot.png" "${MW_E2E_ARTIFACTS:-$work}/window.png" 2>/dev/null || true
[ "$painted" = yes ] || fail "the page was not painted in the window"
[ -d "$work/data/net.menhirwarden.desktop/webview" ] || fail "the web view keeps its data outside the app's folder"
echo "ok - the front end is painted"

kill -0 "$pid" 2>/dev/null || fail "the program ended while its window was open"
