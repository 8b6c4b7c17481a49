# The places of an installed copy and the helpers the installer and the
# uninstaller share; read with `.` by both.

# $XDG_DATA_HOME counts only when it is an absolute path.
case ${XDG_DATA_HOME:-} in
    /*) data=$XDG_DATA_HOME ;;
    *) data=${HOME:-}/.local/share ;;
esac
root=$data/menhirwarden
app=$root/app
bin=${HOME:-}/.local/bin
launcher=$bin/menhirwarden
desktop_entry=$data/applications/net.menhirwarden.desktop.desktop
metainfo=$data/metainfo/net.menhirwarden.desktop.metainfo.xml

icon_path() {
    printf '%s/icons/hicolor/%sx%s/apps/net.menhirwarden.desktop.png' "$data" "$1" "$1"
}

# The desktop entry's Exec value for the program $1: bare when it has no
# character the entry format reserves, else quoted and escaped.
desktop_exec() {
    case $1 in
        *[!A-Za-z0-9/._+-]*)
            printf '"%s"' "$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')"
            ;;
        *) printf '%s' "$1" ;;
    esac
}

# Whether a process of this user runs the program file $1. One find reads
# every process's program link (another user's cannot be read and does not
# count); a command a process, as before, cost seconds of processor a look
# on a machine running a few thousand processes, and the install looks four
# times a second while it waits. $1 is matched literally: the pattern
# characters in it are escaped.
running_copy() {
    pattern=$(printf '%s' "$1" | sed 's/[][*?\\]/\\&/g')
    [ -n "$(find /proc/[0-9]*/exe -maxdepth 0 \( -lname "$pattern" -o -lname "$pattern (deleted)" \) \
        -print -quit 2>/dev/null)" ]
}
