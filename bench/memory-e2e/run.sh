#!/usr/bin/env bash
# Server memory around large answers (see large-answer.mjs). Uses the build in build/ (or
# CORVEL_BUILD_DIR); figures of a sanitizer build say little.
#
#   bench/memory-e2e/run.sh [--contacts N] [--calls C]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build="${CORVEL_BUILD_DIR:-$top/build}"
CORVEL_BUILD_DIR="$build" exec node "$here/large-answer.mjs" "$@"
