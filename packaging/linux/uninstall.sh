#!/bin/sh
# Removes this installed copy of Menhirwarden: the files the installer listed
# in installed-files beside this script (launcher, desktop entry, icons,
# metadata), then the program's folder. The player's own folder
# ($XDG_DATA_HOME/net.menhirwarden.desktop: sign-in, settings, art cache) is
# never touched.
set -u
trap '' PIPE
say() { printf 'menhirwarden uninstaller: %s\n' "$*"; }
if [ "$#" -gt 0 ]; then
    say "unknown argument \"$1\" (the uninstaller takes none)" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd -P)
. "$here/places.sh"
root=$(dirname "$here")
app=$root/app

if running_copy "$here/menhirwarden"; then
    say "Menhirwarden is running; close it and run the uninstaller again" >&2
    exit 1
fi

status=0
while IFS= read -r file; do
    case $file in
        /*) rm -f "$file" || status=1 ;;
    esac
done <"$here/installed-files"
# The icon folders the installer made, when nothing else is left in them.
while IFS= read -r file; do
    case $file in
        */icons/hicolor/*/apps/*) rmdir "$(dirname "$file")" "$(dirname "$(dirname "$file")")" 2>/dev/null ;;
    esac
done <"$here/installed-files"

# The link first: from then on nothing starts the removed copy.
if [ -L "$app" ] && [ "$(readlink -f "$app")" = "$here" ]; then rm -f "$app" || status=1; fi
rm -rf "$root"/app-* || status=1
rm -f "$root/.lock"
rmdir "$root" 2>/dev/null
if [ "$status" = 0 ]; then say "Menhirwarden is removed"; else say "some files could not be removed" >&2; fi
exit $status
