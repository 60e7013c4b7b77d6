#!/usr/bin/env bash
# Runs one test program with XDG directories of its own and on a private session bus,
# so that no test sees the developer's configuration, data or desktop session, and
# tests can run in parallel without meeting on one bus.
set -euo pipefail

root=$(mktemp -d "${TMPDIR:-/tmp}/corvel-test.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{config,data,cache,runtime,home}
chmod 700 "$root/runtime"

export XDG_CONFIG_HOME="$root/config"
export XDG_DATA_HOME="$root/data"
export XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime"
export XDG_CONFIG_DIRS="$root/config-dirs"
export XDG_DATA_DIRS="${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
export HOME="$root/home"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export CORVEL_TEST_ROOT="$root"

if [ -f "${CORVEL_SOURCE_DIR:-}/scripts/lsan.supp" ]; then
    export LSAN_OPTIONS="suppressions=${CORVEL_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
dbus-run-session -- "$@" || status=$?
exit $status
