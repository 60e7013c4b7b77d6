#!/usr/bin/env bash
# contact_search through the SDK client over 20,000 generated contacts, and corvelctl's
# import rate (see contacts-e2e.mjs). Uses the build in build/ (or CORVEL_BUILD_DIR);
# figures of a sanitizer build say little.
#
#   bench/contacts-e2e/run.sh [--contacts N] [--searches M] [--import-runs R]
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
CORVEL_BUILD_DIR="$build" exec node "$here/contacts-e2e.mjs" "$@"
