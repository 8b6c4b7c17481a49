#!/bin/sh
# Installs Menhirwarden for the current user, without root, from the unpacked
# release archive this script sits in:
#   the program          $XDG_DATA_HOME/menhirwarden/app/ (a link to the
#                        folder of the installed release, switched by rename)
#   the launcher         ~/.local/bin/menhirwarden
#   the desktop entry    $XDG_DATA_HOME/applications/net.menhirwarden.desktop.desktop
#   the icon             $XDG_DATA_HOME/icons/hicolor/<size>/apps/net.menhirwarden.desktop.png
#   the metadata         $XDG_DATA_HOME/metainfo/net.menhirwarden.desktop.metainfo.xml
# and, beside the program, the uninstaller `uninstall`, whose presence marks
# an installed copy. The player's own folder ($XDG_DATA_HOME/net.menhirwarden.desktop)
# is never touched.
#
#   (no argument)  installs, printing its progress on the terminal
#   --passive      installs without a question, its progress in a small
#                  window when a display is there (else on the terminal)
#   --relaunch     starts the installed version when done
set -u
# The app that started us may be gone with the pipe our output went to: a
# failed write must not end the install half-way.
trap '' PIPE
umask 022

ID=net.menhirwarden.desktop
PROGRAM=menhirwarden
here=$(cd "$(dirname "$0")" && pwd)

say() { printf 'menhirwarden installer: %s\n' "$*"; }

passive=0
relaunch=0
for arg in "$@"; do
    case $arg in
        --passive) passive=1 ;;
        --relaunch) relaunch=1 ;;
        *)
            say "unknown argument \"$arg\" (the options are --passive and --relaunch)" >&2
            exit 2
            ;;
    esac
done

. "$here/places.sh"

# Progress: a line "PERCENT TEXT" to the progress window, or to the terminal.
window=0
if [ "$passive" = 1 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$here/install-progress" ]; then
    fifo="$here/progress.fifo"
    if mkfifo "$fifo" 2>/dev/null; then
        "$here/install-progress" <"$fifo" >/dev/null 2>&1 &
        # Opened for reading and writing, so that the open never blocks and a
        # window that failed to start never stops the install.
        exec 8<>"$fifo"
        window=1
    fi
fi
progress() {
    percent=$1
    shift
    if [ "$window" = 1 ]; then printf '%s %s\n' "$percent" "$*" >&8; fi
    say "$*"
}
# Starts the installed copy, whichever version it now is.
start_app() {
    cd "$HOME" 2>/dev/null || cd /
    setsid "$app/$PROGRAM" </dev/null >/dev/null 2>&1 &
}
fail() {
    progress 100 "not installed: $*"
    [ "$window" = 1 ] && sleep 3
    # The player asked for the app back: the copy that stays installed comes.
    if [ "$relaunch" = 1 ] && [ -x "${app:-}/$PROGRAM" ]; then start_app; fi
    exit 1
}

case $data in
    /*) ;;
    *) fail "no usable home folder (HOME is \"${HOME:-}\")" ;;
esac

version=$(cat "$here/version")
progress 5 "installing Menhirwarden $version into $root"
mkdir -p "$root" "$bin" || fail "cannot create $root or $bin"

# One install at a time: a second run waits for the first and then finds
# nothing left to do but install the same files again.
exec 9>"$root/.lock"
flock 9 || fail "cannot lock $root/.lock"

# The running app keeps its files open: wait until every copy started from
# the installed folder has ended before replacing anything.
if [ -e "$app/$PROGRAM" ]; then
    current=$(readlink -f "$app/$PROGRAM")
    waited=0
    while running_copy "$current"; do
        if [ "$waited" = 0 ]; then progress 10 "waiting for Menhirwarden to close"; fi
        waited=$((waited + 1))
        # Two minutes, in quarter seconds.
        if [ "$waited" -gt 480 ]; then
            relaunch=0  # it is still there
            fail "Menhirwarden is still running; close it and run the installer again"
        fi
        sleep 0.25
    done
fi

# The new release in a folder of its own beside the installed one.
new=$(mktemp -d "$root/app-XXXXXXXX") || fail "cannot create a folder in $root"
chmod 755 "$new"
abandon() {
    rm -rf "$new"
    fail "$@"
}
progress 30 "copying the program"
cp "$here/$PROGRAM" "$new/$PROGRAM" && cp "$here/uninstall" "$new/uninstall" && cp "$here/places.sh" "$new/places.sh" &&
    cp "$here/version" "$new/version" && chmod 755 "$new/$PROGRAM" "$new/uninstall" ||
    abandon "cannot copy the program into $new"
{
    printf '%s\n' "$launcher" "$desktop_entry" "$metainfo"
    for size in $(cat "$here/icon-sizes"); do printf '%s\n' "$(icon_path "$size")"; done
} >"$new/installed-files" || abandon "cannot write $new/installed-files"
sync "$new/$PROGRAM" "$new/uninstall" "$new/installed-files" "$new" || abandon "cannot write $new to disk"

# Writes $2 to the file $1 through a temporary file beside it and a rename.
place() {
    mkdir -p "$(dirname "$1")" && cp "$2" "$1.new" && chmod "$3" "$1.new" && mv -f "$1.new" "$1"
}
progress 60 "adding Menhirwarden to the desktop's menu"
quoted_target=$(printf '%s' "$app/$PROGRAM" | sed "s/'/'\\\\''/g")
printf '#!/bin/sh\nexec '\''%s'\'' "$@"\n' "$quoted_target" >"$new/launcher" &&
    place "$launcher" "$new/launcher" 755 || abandon "cannot write the launcher $launcher"
rm -f "$new/launcher"
sed "s|@EXEC@|$(desktop_exec "$launcher" | sed 's/[|&\\]/\\&/g')|" "$here/$ID.desktop" >"$new/entry" &&
    place "$desktop_entry" "$new/entry" 644 || abandon "cannot write the desktop entry $desktop_entry"
rm -f "$new/entry"
place "$metainfo" "$here/$ID.metainfo.xml" 644 || abandon "cannot write $metainfo"
for size in $(cat "$here/icon-sizes"); do
    place "$(icon_path "$size")" "$here/icons/$size.png" 644 || abandon "cannot write the icon $(icon_path "$size")"
done
# Desktops look at the theme folder's time to notice a new icon.
touch "$data/icons/hicolor" 2>/dev/null

progress 85 "switching to the new version"
ln -s "$(basename "$new")" "$root/app.link" && mv -T -f "$root/app.link" "$app" || {
    rm -f "$root/app.link"
    abandon "cannot switch $app to the new version"
}
# What earlier runs left: the previous release, and any folder a killed run
# was filling.
for folder in "$root"/app-*; do
    [ "$folder" = "$new" ] || rm -rf "$folder"
done

progress 100 "Menhirwarden $version is installed"
if [ "$window" = 1 ]; then
    exec 8>&-
    rm -f "$fifo"
fi
if [ "$relaunch" = 1 ]; then start_app; fi
exit 0
