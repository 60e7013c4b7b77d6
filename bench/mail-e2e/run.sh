#!/usr/bin/env bash
# mail_search, mail_mark and mail_move through the SDK client over generated mails,
# corvelctl's Maildir import rate and the store's size, beside notmuch over the same Maildir
# (see mail-e2e.mjs). Uses the build in build/ (or CORVEL_BUILD_DIR); figures of a sanitizer
# build say little.
#
#   bench/mail-e2e/run.sh [--mails N] [--searches M] [--changes K] [--no-notmuch]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build="${CORVEL_BUILD_DIR:-$top/build}"

if [ ! -d "$top/tests/e2e/node_modules/@modelcontextprotocol/sdk" ]; then
    "$top/scripts/install-deps.sh"
fi
# notmuch is the yardstick of this bench only, so it is installed here and nowhere else.
if ! command -v notmuch >/dev/null 2>&1 && [[ " $* " != *" --no-notmuch "* ]]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing notmuch for the comparison" >&2
    $sudo apt-get install -y -qq --no-install-recommends notmuch >/dev/null ||
        echo "note: notmuch could not be installed; the comparison is left out" >&2
fi
if [ -f "$build/CMakeCache.txt" ]; then
    if grep -q '^CORVEL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
        echo "note: $build is a sanitizer build; its figures are not representative" >&2
    fi
    # Bring the programs up to date when the build knows them yet.
    cmake --build "$build" --target corvelmcpprotocol corvelctl >/dev/null 2>&1 || true
fi
CORVEL_BUILD_DIR="$build" exec node "$here/mail-e2e.mjs" "$@"
