#!/usr/bin/env bash
# The reading calendar tools through the SDK client over 10,000 imported events and 2,000
# to-dos, and the server's peak memory (see calendar-e2e.mjs). Uses the build in build/ (or
# CORVEL_BUILD_DIR); figures of a sanitizer build say little.
#
#   bench/calendar-e2e/run.sh [--events N] [--todos T] [--calls M] [--warmup W]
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
CORVEL_BUILD_DIR="$build" exec node "$here/calendar-e2e.mjs" "$@"
