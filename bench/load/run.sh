#!/usr/bin/env bash
# 16 SDK client processes × 2,000 mixed read calls against the real server, with its
# resident memory over time (see load.mjs); exits non-zero on an error or when the memory
# does not come back to within 10 % of the start. Uses the build in build/ (or
# CORVEL_BUILD_DIR); figures of a sanitizer build say little.
#
#   bench/load/run.sh [--clients N] [--calls M] [--contacts C] [--mails K] [--events E]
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
CORVEL_BUILD_DIR="$build" exec node "$here/load.mjs" "$@"
