#!/usr/bin/env bash
# kill -9 of the server during bulk write-back to a vdir, 20 times (see kill.mjs); exits
# non-zero when a file was left half written. Uses the build in build/ (or CORVEL_BUILD_DIR).
#
#   bench/vdir/kill.sh [--kills N] [--cards M] [--clients C]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build="${CORVEL_BUILD_DIR:-$top/build}"
cmake --build "$build" --target corvelmcpprotocol corvelctl >/dev/null 2>&1 || true
CORVEL_BUILD_DIR="$build" exec node "$here/kill.mjs" "$@"
