#!/usr/bin/env bash
# Runs a command on a virtual X server of its own:
#
#   tests/e2e/with-xvfb.sh WIDTHxHEIGHT command [argument...]
#
# Xvfb takes a display number that is free and writes it back (-displayfd),
# so tests started at the same moment never pick one number between them as
# xvfb-run -a's look at the lock files may. The server is gone before this
# returns, so the next test never meets one still closing.
set -euo pipefail
size=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/mw-xvfb.XXXXXX")
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Only a client holding the cookie may connect.
cookie=$(mcookie)
touch "$work/auth"
xauth -f "$work/auth" add :0 . "$cookie"
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -auth "$work/auth" 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
read -r number <"$work/display" || true
if [ -z "${number:-}" ]; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
xauth -f "$work/auth" add ":$number" . "$cookie"

set +e
DISPLAY=":$number" XAUTHORITY="$work/auth" "$@"
status=$?
set -e
exit "$status"
