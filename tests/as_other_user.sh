#!/bin/sh
# Runs a test program as an ordinary user (nobody) when started as root, so that the tests of
# permissions, which root passes through, take place on a root test bench too.
# Usage: as_other_user.sh PROGRAM [ARGS...]
if [ "$(id -u)" -eq 0 ]; then
    as_nobody="setpriv --reuid=65534 --regid=65534 --clear-groups"
    # A checkout under a private folder (root's home) is out of an ordinary user's reach.
    if ! $as_nobody test -x "$1"; then
        echo "[  SKIPPED ] $1 cannot be run by an ordinary user here"
        exit 0
    fi
    export XDG_RUNTIME_DIR=
    exec $as_nobody "$@"
fi
exec "$@"
