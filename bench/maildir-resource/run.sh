#!/usr/bin/env bash
# A Maildir tree as a store resource over generated mails: the first index (corvelctl
# resource add) beside corvelctl import of the same Maildir, a rescan with nothing changed,
# and a rescan after files were renamed for new flags (see maildir-resource.mjs). Uses the
# build in build/ (or CORVEL_BUILD_DIR); figures of a sanitizer build say little. The mails
# and stores go to TMPDIR.
#
#   bench/maildir-resource/run.sh [--mails N] [--changes K]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build="${CORVEL_BUILD_DIR:-$top/build}"

if [ -f "$build/CMakeCache.txt" ]; then
    if grep -q '^CORVEL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
        echo "note: $build is a sanitizer build; its figures are not representative" >&2
    fi
    cmake --build "$build" --target corvelctl >/dev/null 2>&1 || true
fi
CORVEL_BUILD_DIR="$build" exec node "$here/maildir-resource.mjs" "$@"
