#!/usr/bin/env bash
# Runs one libFuzzer target for a number of seconds:
#
#     scripts/fuzz.sh [--no-build] [--fresh] TARGET SECONDS [libFuzzer options...]
#
# TARGET is one of fuzz_vcard, fuzz_ics, fuzz_mime, fuzz_mbox, fuzz_fold, fuzz_http. The
# fuzz build lives in build-fuzz/ (CORVEL_FUZZ_BUILD_DIR), made with clang unless --no-build.
# Seeds come from fuzz/corpus/TARGET (inputs that once found a fault among them) and, when
# it exists, ../shared/corpora. What the run finds is kept in build-fuzz/fuzz-corpus/TARGET
# for the next run, or with --fresh in a temporary folder that is removed afterwards. An
# input that crashes, hangs or runs out of memory is written to build-fuzz/fuzz-artifacts/
# TARGET/ and the script exits non-zero; running out of time is success.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/common.sh
. "$here/common.sh"

build_it=1
fresh=0
while [ $# -gt 0 ]; do
    case "$1" in
    --no-build) build_it=0 ;;
    --fresh) fresh=1 ;;
    *) break ;;
    esac
    shift
done
if [ $# -lt 2 ]; then
    echo "usage: scripts/fuzz.sh [--no-build] [--fresh] TARGET SECONDS [libFuzzer options...]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2

shared="$corvel_top/../shared/corpora"
case "$target" in
fuzz_vcard) shared_seeds=(vcf) ;;
fuzz_ics) shared_seeds=(ics) ;;
fuzz_mime | fuzz_mbox) shared_seeds=(mail) ;;
fuzz_fold) shared_seeds=(vcf mail) ;;
fuzz_http) shared_seeds=() ;;
*)
    echo "scripts/fuzz.sh: unknown target $target" >&2
    exit 2
    ;;
esac

build="${CORVEL_FUZZ_BUILD_DIR:-$corvel_top/build-fuzz}"
if [ "$build_it" = 1 ]; then
    "$here/install-deps.sh"
    corvel_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCORVEL_FUZZ=ON
    corvel_build "$build" --target "$target"
fi
program="$build/fuzz/$target"
if [ ! -x "$program" ]; then
    echo "scripts/fuzz.sh: $program is not built" >&2
    exit 1
fi

if [ "$fresh" = 1 ]; then
    corpus=$(mktemp -d "${TMPDIR:-/tmp}/corvel-fuzz.XXXXXX")
    trap 'rm -rf "$corpus"' EXIT
else
    corpus="$build/fuzz-corpus/$target"
    mkdir -p "$corpus"
fi
artifacts="$build/fuzz-artifacts/$target"
mkdir -p "$artifacts"

seeds=()
if [ -d "$corvel_top/fuzz/corpus/$target" ]; then
    seeds+=("$corvel_top/fuzz/corpus/$target")
fi
for dir in "${shared_seeds[@]}"; do
    if [ -d "$shared/$dir" ]; then
        seeds+=("$shared/$dir")
    fi
done

# The targets get a home and XDG folders of their own, like every test.
work=$(mktemp -d "${TMPDIR:-/tmp}/corvel-fuzz-home.XXXXXX")
if [ "$fresh" = 1 ]; then
    trap 'rm -rf "$corpus" "$work"' EXIT
else
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"/{config,data,cache,runtime,home}
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
export LSAN_OPTIONS="suppressions=$corvel_top/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

# -timeout: one input running this long is a hang (the calendar expansion stops itself after
# a few seconds; the margin is for a loaded machine).
exec "$program" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" "$corpus" "${seeds[@]}"
