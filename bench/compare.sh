#!/usr/bin/env bash
# The read tools and the protocol round trip in one run, with the figures of the benches
# that compare them gathered into one table at the end: mail_search beside notmuch over the
# same Maildir (bench/mail-e2e), the calendar and contact tools over generated heavy-user
# data (bench/calendar-e2e, bench/contacts-e2e), the transport's round trip beside the SDK
# client's own floor (bench/roundtrip), and what our server adds to that floor for a tool
# call beside what the reference TypeScript server adds for its echo tool (bench/compare,
# the reference server pinned in bench/compare/package-lock.json), and khal and khard over the
# calendar and contact benches' own files written out as vdirs (bench/compare/peers.mjs, with
# the ratio of calendar_events to khal list). Each bench generates its data deterministically,
# so every run measures the same mails, events and cards. Uses a release build in build-rel/
# (or CORVEL_BUILD_DIR); the whole output of each bench is kept in the log directory.
#
#   bench/compare.sh [--mails N] [--events N] [--contacts N] [--logs DIR]
#                    [--skip mail,calendar,contacts,roundtrip,protocol,peers]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build="${CORVEL_BUILD_DIR:-$top/build-rel}"
mails=100000
events=10000
contacts=20000
logs=""
skip=""
while [ $# -gt 0 ]; do
    case "$1" in
    --mails) mails="$2"; shift 2 ;;
    --events) events="$2"; shift 2 ;;
    --contacts) contacts="$2"; shift 2 ;;
    --logs) logs="$2"; shift 2 ;;
    --skip) skip="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
if [ -z "$logs" ]; then
    logs=$(mktemp -d "${TMPDIR:-/tmp}/corvel-compare.XXXXXX")
fi
mkdir -p "$logs"

if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "no build in $build; configure one with:" >&2
    echo "  cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVEL_BUILD_TESTS=ON" >&2
    exit 1
fi
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt"; then
    echo "note: $build is not a release build; its figures are not representative" >&2
fi
cmake --build "$build" -j"${CORVEL_JOBS:-2}" --target corvelmcpprotocol corvelctl mcp-test-server >/dev/null

skipped() { [[ ",$skip," == *",$1,"* ]]; }

if [ ! -d "$top/tests/e2e/node_modules/@modelcontextprotocol/sdk" ]; then
    "$top/scripts/install-deps.sh"
fi
# The reference server is the yardstick of this bench only, so it is installed here.
if ! skipped protocol && [ ! -d "$here/compare/node_modules/@modelcontextprotocol/server-everything" ]; then
    (cd "$here/compare" && npm ci --no-audit --no-fund >/dev/null)
fi

# khal and khard are the yardsticks of this bench only, so they are installed here.
if ! skipped peers && { ! command -v khal >/dev/null 2>&1 || ! command -v khard >/dev/null 2>&1; }; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing khal and khard for the comparison" >&2
    $sudo apt-get install -y -qq --no-install-recommends khal khard >/dev/null ||
        echo "note: khal and khard could not be installed; their rows are left out" >&2
fi

# Runs one bench, its output both shown and kept.
run() {
    local name="$1"
    shift
    echo "== $name" >&2
    CORVEL_BUILD_DIR="$build" "$@" 2>&1 | tee "$logs/$name.log" >&2
}

skipped mail || run mail "$here/mail-e2e/run.sh" --mails "$mails" --changes 20
skipped calendar || run calendar "$here/calendar-e2e/run.sh" --events "$events" --keep-ics "$logs/calendar.ics"
skipped contacts || run contacts "$here/contacts-e2e/run.sh" --contacts "$contacts" --keep-vcf "$logs/contacts.vcf"
skipped roundtrip || run roundtrip "$here/roundtrip/run.sh"
skipped protocol || run protocol node "$here/compare/protocol.mjs"
if ! skipped peers && command -v khal >/dev/null 2>&1 && command -v khard >/dev/null 2>&1; then
    peer_files=()
    [ -f "$logs/calendar.ics" ] && peer_files+=(--ics "$logs/calendar.ics")
    [ -f "$logs/contacts.vcf" ] && peer_files+=(--vcf "$logs/contacts.vcf")
    if [ ${#peer_files[@]} -gt 0 ]; then
        run peers node "$here/compare/peers.mjs" --dir "$logs/peers" "${peer_files[@]}"
        # 30,000 small files; the logs keep the figures.
        rm -rf "$logs/peers"
    fi
fi

# The table: the lines of the benches that carry a median, bench by bench.
echo
echo "| bench | figures |"
echo "|---|---|"
for name in mail calendar contacts roundtrip protocol peers; do
    [ -f "$logs/$name.log" ] || continue
    grep -E 'median|mails/s|cards/s|RSS|store on disk|database|reference' "$logs/$name.log" |
        sed -e 's/|/\\|/g' -e "s/^/| $name | /" -e 's/$/ |/'
done
# calendar_events beside khal list over the same events and 7-day periods.
# Empty when that bench was skipped.
median_of() {
    [ -f "$logs/$1.log" ] || return 0
    sed -n "s/^$2.* median \([0-9.]*\) ms.*/\1/p" "$logs/$1.log" | head -1
}
ours=$(median_of calendar 'calendar_events, 7-day periods')
theirs=$(median_of peers 'khal list, 7-day periods')
if [ -n "$ours" ] && [ -n "$theirs" ]; then
    echo "| calendar | calendar_events / khal list, 7-day periods (medians): $(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }') |"
fi
echo
echo "logs: $logs"
