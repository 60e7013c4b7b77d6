#!/usr/bin/env bash
# Round-trip bench of the MCP transport (see roundtrip.mjs). Uses the build in build/
# (or CORVEL_BUILD_DIR); figures of a sanitizer build say little.
#
#   bench/roundtrip/run.sh [--calls N] [--clients K] [--client-calls M] [--warmup W]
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
    # Bring the server up to date when the build knows it yet.
    cmake --build "$build" --target mcp-test-server >/dev/null 2>&1 || true
fi
exec node "$here/roundtrip.mjs" --build-dir "$build" "$@"
