#!/usr/bin/env bash
# kill -9 of corvelctl and of the server during bulk writes, 20 times, with SQLite's
# integrity_check and a look for every committed item after each (see kill.mjs); exits
# non-zero on a problem. Uses the build in build/ (or CORVEL_BUILD_DIR).
#
#   bench/kill/run.sh [--kills N] [--mails M] [--clients C]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build="${CORVEL_BUILD_DIR:-$top/build}"

if [ ! -d "$top/tests/e2e/node_modules/@modelcontextprotocol/sdk" ]; then
    "$top/scripts/install-deps.sh"
fi
if [ -f "$build/CMakeCache.txt" ]; then
    if grep -q '^CORVEL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
        echo "note: $build is a sanitizer build; its figures are not representative" >&2
    fi
    # Bring the programs up to date when the build knows them yet.
    cmake --build "$build" --target corvelmcpprotocol corvelctl >/dev/null 2>&1 || true
fi
CORVEL_BUILD_DIR="$build" exec node "$here/kill.mjs" "$@"
