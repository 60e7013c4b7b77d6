#!/usr/bin/env bash
# Folder resources over large vdirs: the first index of 20,000 cards and of 10,000 events
# (corvelctl resource add), a rescan with nothing changed, a rescan after 1,000 changed
# files (corvelctl resource sync), beside corvelctl import of the same data into a
# collection of the store's own. Prints seconds per step. Uses the build in build/ (or
# CORVEL_BUILD_DIR); the data goes to a temporary folder (or CORVEL_BENCH_DIR) and is
# removed afterwards.
#
#   bench/vdir/run.sh [--cards N] [--events M] [--changed K]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build="${CORVEL_BUILD_DIR:-$top/build}"
cards=20000
events=10000
changed=1000
while [ $# -gt 0 ]; do
    case "$1" in
        --cards) cards=$2; shift 2 ;;
        --events) events=$2; shift 2 ;;
        --changed) changed=$2; shift 2 ;;
        *) echo "usage: $0 [--cards N] [--events M] [--changed K]" >&2; exit 2 ;;
    esac
done
if grep -q '^CORVEL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "note: $build is a sanitizer build; its figures are not representative" >&2
fi
cmake --build "$build" --target corvelctl >/dev/null
ctl="$build/bin/corvelctl"

work=$(mktemp -d "${CORVEL_BENCH_DIR:-${TMPDIR:-/tmp}}/corvel-vdir-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" TZ=Europe/Berlin
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$HOME"

# The data: one file per record, and the same records in one file for the import.
/usr/bin/python3 - "$work" "$cards" "$events" <<'PY'
import os, sys
work, cards, events = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(f"{work}/cards"); os.makedirs(f"{work}/events")
with open(f"{work}/all.vcf", "w") as whole:
    for i in range(cards):
        text = (f"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-{i}\r\nFN:Person {i} Example\r\n"
                f"N:Example;Person {i};;;\r\nEMAIL;TYPE=work:person{i}@example.org\r\n"
                f"TEL;TYPE=cell:+49 30 {i:07d}\r\nORG:Company {i % 97}\r\nEND:VCARD\r\n")
        open(f"{work}/cards/card-{i}.vcf", "w").write(text)
        whole.write(text)
with open(f"{work}/all.ics", "w") as whole:
    whole.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n")
    for i in range(events):
        day = 1 + i % 28; month = 1 + (i // 28) % 12
        body = (f"BEGIN:VEVENT\r\nUID:event-{i}\r\nDTSTAMP:20260101T000000Z\r\n"
                f"DTSTART:2026{month:02d}{day:02d}T{8 + i % 10:02d}0000Z\r\n"
                f"DTEND:2026{month:02d}{day:02d}T{9 + i % 10:02d}0000Z\r\n"
                f"SUMMARY:Meeting {i}\r\nLOCATION:Room {i % 50}\r\nEND:VEVENT\r\n")
        open(f"{work}/events/event-{i}.ics", "w").write(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n" + body + "END:VCALENDAR\r\n")
        whole.write(body)
    whole.write("END:VCALENDAR\r\n")
PY

seconds() { local start=$(date +%s.%N); "$@" >/dev/null 2>&1; echo "$(date +%s.%N) - $start" | bc; }
change() { # rewrites the first K files of a folder with a changed line
    /usr/bin/python3 - "$1" "$2" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for name in sorted(os.listdir(folder))[:count]:
    path = os.path.join(folder, name)
    text = open(path).read().replace("Example", "Changed", 1).replace("Meeting", "Moved", 1)
    open(path, "w").write(text)
PY
}

"$ctl" collections >/dev/null 2>&1
printf '%-44s %8s\n' step seconds
printf '%-44s %8.2f\n' "import $cards cards (one .vcf)" "$(seconds "$ctl" import --collection 1 "$work/all.vcf")"
printf '%-44s %8.2f\n' "import $events events (one .ics)" "$(seconds "$ctl" import --collection 2 "$work/all.ics")"
printf '%-44s %8.2f\n' "first index, vdir of $cards cards" "$(seconds "$ctl" resource add vdir-contacts "$work/cards")"
printf '%-44s %8.2f\n' "first index, vdir of $events events" "$(seconds "$ctl" resource add vdir-calendar "$work/events")"
printf '%-44s %8.2f\n' "rescan $cards cards, nothing changed" "$(seconds "$ctl" resource sync vdir-contacts_1)"
printf '%-44s %8.2f\n' "rescan $events events, nothing changed" "$(seconds "$ctl" resource sync vdir-calendar_1)"
change "$work/cards" "$changed"
change "$work/events" "$changed"
printf '%-44s %8.2f\n' "rescan cards after $changed changed" "$(seconds "$ctl" resource sync vdir-contacts_1)"
printf '%-44s %8.2f\n' "rescan events after $changed changed" "$(seconds "$ctl" resource sync vdir-calendar_1)"
"$ctl" resources | grep vdir- >&2
