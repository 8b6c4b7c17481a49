#!/bin/sh
# Runs its arguments inside a private D-Bus session that holds an unlocked
# Secret Service (gnome-keyring with an empty password), so credential-store
# tests never touch the user's own keyring. MW_TEST_KEYRING=1 in the
# command's environment tells those tests that they may run.
#
#   tests/support/with-keyring.sh ctest --test-dir build --output-on-failure
set -eu

if [ "$#" -eq 0 ]; then
    echo "usage: $0 command [argument...]" >&2
    exit 2
fi

if [ -z "${MW_KEYRING_INNER:-}" ]; then
    exec env MW_KEYRING_INNER=1 dbus-run-session -- "$0" "$@"
fi
unset MW_KEYRING_INNER

# The keyring's files and control socket live in a scratch folder that goes
# away with the session.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/mw-keyring.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$scratch/data" "$scratch/run"
chmod 700 "$scratch/run"

# The password is read from standard input: one empty line creates and
# unlocks the "login" collection.
printf '\n' | XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run" \
    gnome-keyring-daemon --unlock --components=secrets >/dev/null

# Tests that write to the Secret Service run only when this is set, so that
# outside this script they never touch the user's own keyring.
MW_TEST_KEYRING=1 "$@"
