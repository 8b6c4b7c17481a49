#!/usr/bin/env bash
# The release installer's install script, run from the staged release tree as
# the archive runs it, in a fresh home: where it puts every file, what the
# ecosystem's own validators say of the desktop entry and the metadata, that
# the entry's Exec starts the installed launcher and the icon is found by its
# name, that a second run is harmless and an unknown argument refused, and
# that installs wait for each other and for the running app, and keep a
# program behind the link throughout, and that the uninstaller removes every
# installed file and no player data nor other programs' icons.
#   install_test.sh <build folder holding menhirwarden and menhirwarden-install-progress>
set -euo pipefail
build=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
ID=net.menhirwarden.desktop
work=$(mktemp -d)
# Processes a test started and must end however it ends.
started_pids=()
trap 'for p in "${started_pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
passed=0
ok() { echo "ok - $*"; passed=$((passed + 1)); }

"$root/packaging/linux/stage" "$build" 0.1.12 2026-12-14 "$work/tree" >/dev/null
# A home whose path has a blank and a quote, which the desktop entry must escape.
home="$work/the player's home"
mkdir -p "$home"
export HOME=$home
unset XDG_DATA_HOME
data=$home/.local/share
# The player's own folder, which nothing here may touch.
mkdir -p "$data/$ID/art-cache"
echo '{"volume":0.4}' >"$data/$ID/settings.json"
echo 'art' >"$data/$ID/art-cache/a.png"
# Another program's icon in the player's theme, which nothing here may touch.
other_icon=$data/icons/hicolor/48x48/apps/org.example.Other.png
mkdir -p "$(dirname "$other_icon")"
echo 'icon' >"$other_icon"
player_files() { (cd "$data/$ID" && find . -printf '%p %s %T@\n' | sort); }
player_before=$(player_files)
everything() { (cd "$home" && find . | sort); }
home_before=$(everything)

# Run without a display, as the archive runs it: from its own unpacked folder.
run_install() { env -u DISPLAY -u WAYLAND_DISPLAY "$work/tree/install.sh" "$@"; }

set +e
out=$(run_install --bogus 2>&1); code=$?
set -e
[ "$code" = 2 ] || fail "an unknown argument gave exit code $code, not 2"
grep -q 'unknown argument "--bogus"' <<<"$out" || fail "no clear message for an unknown argument: $out"
[ "$(everything)" = "$home_before" ] || fail "a refused argument changed the home folder"
ok "an unknown argument is refused with exit code 2 and changes nothing"

out=$(run_install 2>&1) || fail "the install failed: $out"
grep -q 'Menhirwarden 0.1.12 is installed' <<<"$out" || fail "no progress on the terminal: $out"
echo "$out" | sed 's/^/  # /'
ok "installs without a question, printing its progress"

app=$data/menhirwarden/app
launcher=$home/.local/bin/menhirwarden
entry=$data/applications/$ID.desktop
metainfo=$data/metainfo/$ID.metainfo.xml
[ -L "$app" ] || fail "$app is not the link to the installed release"
real=$(readlink -f "$app")
[ "$(dirname "$real")" = "$data/menhirwarden" ] || fail "the release folder $real is not beside the link"
for f in menhirwarden uninstall; do [ -x "$real/$f" ] || fail "$f is not an executable beside the program"; done
cmp -s "$real/menhirwarden" "$build/menhirwarden" || fail "the installed program is not the built one"
[ -x "$launcher" ] && [ -f "$entry" ] && [ -f "$metainfo" ] || fail "the launcher, desktop entry or metadata is missing"
echo "  # installed files:"
(cd "$home" && find . -path "./.local/share/$ID" -prune -o \( -type f -o -type l \) -print | sort | sed 's/^/  #   /')
ok "the program, the uninstall mark, launcher, entry and metadata are in their places"

echo "  # desktop-file-validate $entry"
validated=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $validated"
[ -z "$validated" ] || echo "$validated" | sed 's/^/  #   /'
echo "  # appstreamcli validate --no-net $metainfo"
validated=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $validated"
echo "$validated" | sed 's/^/  #   /'
ok "the desktop entry and the metadata pass their validators"

# The Exec value, unquoted by the entry format's rules; the test home makes it quoted.
exec_value=$(sed -n 's/^Exec=//p' "$entry")
program=$(node --input-type=module -e '
  const { pathToFileURL } = await import("node:url");
  const { execProgram } = await import(pathToFileURL(process.argv[1]).href);
  process.stdout.write(execProgram(process.argv[2]));
' "$root/tests/support/desktopExec.mjs" "$exec_value")
[ "$program" = "$launcher" ] || fail "Exec names \"$program\", not the launcher $launcher"
# The launcher starts the installed program, which refuses an unknown argument by name.
set +e
started=$("$program" --launcher-check 2>&1)
set -e
grep -q 'unknown argument "--launcher-check"' <<<"$started" || fail "the launcher did not start the program: $started"
ok "the entry's Exec starts the installed launcher, which starts the program"

icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon" = "$ID" ] || fail "the entry's icon is \"$icon\""
theme_dirs=$(sed -n 's/^Directories=//p' /usr/share/icons/hicolor/index.theme | tr ',' '\n')
for size in 16 22 24 32 48 64 128 256; do
  file=$data/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$file" ] || fail "no $size px icon at $file"
  grep -qx "${size}x${size}/apps" <<<"$theme_dirs" || fail "hicolor has no folder ${size}x${size}/apps"
  [ "$(identify -format '%wx%h' "$file")" = "${size}x${size}" ] || fail "$file is not $size px"
done
ok "the icon is in every hicolor size folder under its name"

first=$(readlink "$app")
out=$(run_install 2>&1) || fail "the second install failed: $out"
[ "$(readlink "$app")" != "$first" ] || fail "the second install did not switch to a new folder"
[ ! -e "$data/menhirwarden/$first" ] || fail "the previous release folder was left behind"
[ "$(find "$data/menhirwarden" -mindepth 1 -maxdepth 1 -name 'app-*' | wc -l)" = 1 ] || fail "more than one release folder"
desktop-file-validate "$entry" >/dev/null 2>&1 || fail "the second install spoiled the desktop entry"
ok "running it twice is harmless: one release folder, the old one removed"

# The processes under $1, at any depth.
descendants() {
  local p
  for p in $(ps -o pid= --ppid "$1"); do echo "$p"; descendants "$p"; done
}
# Waits until the install run as $1 is held by $2 (a check with no
# arguments), or has ended; fails with $3 when it ended.
until_held() {
  while kill -0 "$1" 2>/dev/null; do
    "$2" "$1" && return 0
    sleep 0.05
  done
  fail "$3"
}

# Two installs at once (the updater's and the player's): the second waits
# for the first's lock, so neither clears the folder the other is filling.
lock=$data/menhirwarden/.lock
exec 7>"$lock"
flock 7
run_install >"$work/locked.out" 2>&1 7>&- &
install_pid=$!
waits_for_lock() { for p in $(descendants "$1"); do [ "$(cat "/proc/$p/comm" 2>/dev/null)" = flock ] && return 0; done; return 1; }
until_held "$install_pid" waits_for_lock "an install ran while another held the lock: $(cat "$work/locked.out")"
exec 7>&-
wait "$install_pid" || fail "the install that waited for the lock failed: $(cat "$work/locked.out")"
ok "an install waits while another holds the lock"

# The running app keeps its folder: an install waits until it has ended.
# The player starts it through the launcher, so the process runs the program
# behind the link; a stand-in that stays running takes the program's place.
cp /usr/bin/sleep "$(readlink -f "$app")/menhirwarden"
"$launcher" 600 &
running=$!
started_pids+=("$running")
until [ "$(readlink "/proc/$running/exe" 2>/dev/null)" = "$(readlink -f "$app")/menhirwarden" ]; do
  kill -0 "$running" 2>/dev/null || fail "the stand-in app did not start"
  sleep 0.05
done
run_install >"$work/waiting.out" 2>&1 &
install_pid=$!
says_waiting() { grep -q 'waiting for Menhirwarden to close' "$work/waiting.out"; }
until_held "$install_pid" says_waiting "the install did not wait for the running app: $(cat "$work/waiting.out")"
[ -x "$app/menhirwarden" ] || fail "the running app's folder went while it ran"
kill "$running"
wait "$running" 2>/dev/null || true
wait "$install_pid" || fail "the install after the app closed failed: $(cat "$work/waiting.out")"
cmp -s "$app/menhirwarden" "$build/menhirwarden" || fail "the install after the app closed did not install the program"
ok "an install waits for the running app, then installs"

# The switch to the new release never leaves the link missing: the launcher
# would start nothing if the install were killed there. The commands that
# change the install's places check, before they run, that a program is
# still behind the link.
mkdir "$work/shims"
for command in rm ln mv; do
  printf '#!/bin/sh\n[ -x "%s/menhirwarden" ] || echo "%s $*" >>"%s"\nexec %s "$@"\n' \
    "$app" "$command" "$work/missing" "$(command -v "$command")" >"$work/shims/$command"
  chmod 755 "$work/shims/$command"
done
PATH="$work/shims:$PATH" run_install >/dev/null 2>&1 || fail "the install with the checked commands failed"
[ ! -e "$work/missing" ] || fail "the app was missing while the install ran: $(cat "$work/missing")"
ok "an install killed at any step leaves a program behind the link"

# The app that started the install may be gone with the pipe its output
# went to: the progress lines that cannot be written do not end the install.
printf 'gone\n' >"$(readlink -f "$app")/version"
exec {gone}> >(:)
wait $!
set +e
run_install >&"$gone" 2>&"$gone"; code=$?
set -e
exec {gone}>&-
[ "$code" = 0 ] || fail "an install whose output had no reader ended with code $code"
[ "$(cat "$app/version")" = 0.1.12 ] || fail "an install whose output had no reader did not switch the release"
ok "an install goes on when no one reads its progress"

# --passive with a display: the progress goes to the window program (here a
# stand-in that keeps what it is given); without one, to the terminal only.
cp -a "$work/tree" "$work/passive"
printf '#!/bin/sh\ncat >"%s"\n' "$work/window-lines" >"$work/passive/install-progress"
out=$(DISPLAY=:99 "$work/passive/install.sh" --passive 2>&1) || fail "the passive install failed: $out"
for _ in $(seq 1 100); do grep -q '^100 ' "$work/window-lines" 2>/dev/null && break; sleep 0.1; done
grep -q '^100 Menhirwarden 0.1.12 is installed$' "$work/window-lines" || fail "the window was not told: $(cat "$work/window-lines" 2>&1)"
grep -q '^[0-9]* copying the program$' "$work/window-lines" || fail "the window missed a step: $(cat "$work/window-lines")"
rm -f "$work/window-lines"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/passive/install.sh" --passive 2>&1) || fail "the passive install failed: $out"
grep -q 'Menhirwarden 0.1.12 is installed' <<<"$out" || fail "no progress on the terminal without a display: $out"
[ ! -e "$work/window-lines" ] || fail "a window was started without a display"
ok "--passive shows its progress in the window with a display, else on the terminal"

# A release folder a killed install left half-filled is cleared by the next run.
mkdir "$data/menhirwarden/app-leftover"
run_install >/dev/null 2>&1 || fail "the install after a killed one failed"
[ ! -e "$data/menhirwarden/app-leftover" ] || fail "a killed install's folder was left"
ok "a killed install's leftovers are cleared by the next run"

# A disk that fills while the new release is copied (a file-size limit makes
# every write past it fail as a full disk would): the installed copy stays.
current=$(readlink "$app")
set +e
out=$(trap '' XFSZ; ulimit -f 64; run_install 2>&1); code=$?
set -e
[ "$code" = 1 ] || fail "a full disk gave exit code $code, not 1: $out"
grep -q 'not installed: cannot copy the program' <<<"$out" || fail "no message for a full disk: $out"
[ "$(readlink "$app")" = "$current" ] || fail "a failed install switched the link"
[ "$(find "$data/menhirwarden" -mindepth 1 -maxdepth 1 -name 'app-*' | wc -l)" = 1 ] || fail "a failed install left its folder"
cmp -s "$app/menhirwarden" "$build/menhirwarden" || fail "a failed install spoiled the installed program"
started=$("$launcher" --launcher-check 2>&1) || true
grep -q 'unknown argument "--launcher-check"' <<<"$started" || fail "the installed copy no longer starts: $started"
ok "a disk filling during the install leaves the installed copy whole and starting"

[ "$(player_files)" = "$player_before" ] || fail "installing touched the player's data"
out=$("$(readlink -f "$app")/uninstall" 2>&1) || fail "the uninstaller failed: $out"
[ "$(player_files)" = "$player_before" ] || fail "uninstalling touched the player's data"
[ "$(cat "$other_icon" 2>/dev/null)" = icon ] || fail "uninstalling removed another program's icon"
left=$(comm -13 <(echo "$home_before") <(everything))
# Folders the install made that other programs share may stay, empty.
stray=$(cd "$home" && comm -13 <(echo "$home_before") <(everything) | while read -r p; do [ -d "$p" ] || echo "$p"; done)
[ -z "$stray" ] || fail "the uninstaller left files: $stray"
[ ! -e "$data/menhirwarden" ] || fail "the uninstaller left $data/menhirwarden"
echo "$left" | sed 's/^/  # left, empty: /'
ok "the uninstaller removes every installed file and no player data"

echo "$passed passed, 0 failed"
