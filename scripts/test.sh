#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/, and runs the whole suite through CTest on a private session bus, with the
# offscreen platform and XDG directories of its own; then gives each libFuzzer target of
# the clang build in build-fuzz/ a short run (scripts/fuzz.sh). Exits non-zero on any failure.
#
# Extra arguments go to ctest (for example: scripts/test.sh -R e2e).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/common.sh
. "$here/common.sh"

"$here/install-deps.sh"

build="${CORVEL_TEST_BUILD_DIR:-$corvel_top/build-asan}"
# Debug (-O0) compiles fastest; the sanitizers find the same faults at any optimisation.
corvel_configure "$build" -DCMAKE_BUILD_TYPE=Debug -DCORVEL_SANITIZE=ON -DCORVEL_BUILD_TESTS=ON
corvel_build "$build"
fuzz_build="${CORVEL_FUZZ_BUILD_DIR:-$corvel_top/build-fuzz}"
corvel_configure "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCORVEL_FUZZ=ON
corvel_build "$fuzz_build"

# Nothing the suite starts may see the developer's own configuration, data or session.
root=$(mktemp -d "${TMPDIR:-/tmp}/corvel-suite.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{config,data,cache,runtime,home,tmp}
chmod 700 "$root/runtime"
export XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime" HOME="$root/home" TMPDIR="$root/tmp"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$corvel_top/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY

# A selection (-R, -L) may match tests of one build only; it must match some.
selected=0
for dir in "$build" "$fuzz_build"; do
    n=$(ctest --test-dir "$dir" -N "$@" | sed -n 's/^Total Tests: //p')
    selected=$((selected + ${n:-0}))
done
if [ "$selected" -eq 0 ]; then
    echo "scripts/test.sh: no test matches" >&2
    exit 1
fi

status=0
dbus-run-session -- ctest --test-dir "$build" --parallel 2 --output-on-failure --no-tests=ignore "$@" || status=$?
dbus-run-session -- ctest --test-dir "$fuzz_build" --parallel 2 --output-on-failure --no-tests=ignore "$@" || status=$?
exit $status
